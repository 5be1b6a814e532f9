/*
 * Gives UI tests a clean engine with one canvas, helpers that make boxes and play touches, and
 * components that record what reaches them. Injected input does nothing by itself: Frame steps the
 * engine, which then delivers it to the widgets. Tap and Drag run their own frames and finish with
 * the finger lifted, so gestures can follow one another directly. The engine state is global, so
 * it is reset both before and after each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace uitest {

/// A fresh world with a root canvas; frames of 1/60 s; touches go in through Input.
class UiTest : public ::testing::Test {
protected:
    // A derived SetUp must call this before using canvasObject. The resets come first because the
    // canvas has to be created in the new world, and the closing frame takes the canvas through
    // one update before a test adds to it.
    void SetUp() override {
        engine::World::Get().Reset();
        engine::Input::ResetAll();
        engine::EventSystem::Reset();
        engine::Time::Reset();
        canvasObject = engine::GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
        Frame();
    }
    void TearDown() override {
        // Resetting here as well keeps objects, held touches and elapsed time from leaking into
        // tests that do not use this fixture.
        engine::World::Get().Reset();
        engine::Input::ResetAll();
        engine::EventSystem::Reset();
        engine::Time::Reset();
    }

    // Static, like the other helpers, as it touches only global engine state. Frame(120) advances
    // two seconds.
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine::Engine::Frame(1.f / 60);
        }
    }

    /// A child with an Image, centred at `centre` (canvas pixels) with the given size.
    static engine::GameObject* Box(const std::string& name, engine::RectTransform* parent,
                                   engine::Vector2 centre, engine::Vector2 size) {
        engine::GameObject* o = engine::GameObject::Create(name, parent);
        o->transform()->SetSizeDelta(size);
        // The offset counts from the parent's centre while the default anchors stay. A test that
        // changes the anchors later keeps the number but measures it from the new ones.
        o->transform()->SetAnchoredPosition(centre);
        o->AddComponent<engine::Image>();
        return o;
    }

    static void Tap(engine::Vector2 p, int finger = 0) {
        // Press and release get a frame each, so the widgets see the finger down before it goes
        // up.
        engine::Input::InjectTouchDown(finger, p);
        Frame();
        engine::Input::InjectTouchUp(finger);
        Frame();
    }

    /// Presses at `from`, moves in `steps` equal moves to `to` (one frame each), releases.
    static void Drag(engine::Vector2 from, engine::Vector2 to, int steps, int finger = 0) {
        engine::Input::InjectTouchDown(finger, from);
        Frame();
        // Starts at 1 because the press is already at `from`, and the last step lands exactly on
        // `to`. From y -150 to 0 in 3 steps the finger visits -100, -50 and 0. The cast keeps i /
        // steps from being an integer division.
        for (int i = 1; i <= steps; ++i) {
            engine::Input::InjectTouchMove(finger,
                                           engine::Vector2::Lerp(from, to, static_cast<float>(i) / steps));
            Frame();
        }
        engine::Input::InjectTouchUp(finger);
        Frame();
    }

    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

/// Records the pointer events its object receives.
struct Recorder : engine::Behaviour,
                  engine::IPointerClickHandler,
                  engine::IPointerDownHandler,
                  engine::IPointerUpHandler,
                  engine::IBeginDragHandler,
                  engine::IDragHandler,
                  engine::IEndDragHandler {
    // Short names in order of arrival, so a test can compare the whole sequence.
    std::vector<std::string> events;
    // One entry per "drag" event; begin and end add none.
    std::vector<engine::Vector2> dragDeltas;
    // Overwritten by every event, releases and drag ends included.
    engine::Vector2 lastPosition;
    void OnPointerClick(engine::PointerEventData& e) override { Log("click", e); }
    void OnPointerDown(engine::PointerEventData& e) override { Log("down", e); }
    void OnPointerUp(engine::PointerEventData& e) override { Log("up", e); }
    void OnBeginDrag(engine::PointerEventData& e) override { Log("begin", e); }
    void OnDrag(engine::PointerEventData& e) override {
        Log("drag", e);
        dragDeltas.push_back(e.delta);
    }
    void OnEndDrag(engine::PointerEventData& e) override { Log("end", e); }
    void Log(const char* what, const engine::PointerEventData& e) {
        events.push_back(what);
        lastPosition = e.position;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : events) {
            // The comparison yields 0 or 1, and names must match exactly.
            n += e == what;
        }
        return n;
    }
};

/// Only clicks.
struct ClickCounter : engine::Behaviour, engine::IPointerClickHandler {
    int clicks = 0;
    void OnPointerClick(engine::PointerEventData&) override { ++clicks; }
};

}  // namespace uitest
