#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestLayer.h"
#include "game/guests/GuestManager.h"
#include "game/guests/Speech.h"
#include "tests/game/cooking/GameScreenFixture.h"

/// The real game screen with its guests: the tutorial done (guests come by time), arrivals far
/// apart unless a test sets the pace, and the guest area on show.
class GuestFixture : public GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        engine::PlayerPrefs::SetInt("Tutorial", 1);
        titleData["GuestVisitDelay"] = "1000";
        titleData["CartExpMaxDefault"] = "100000";  // no level-up selection in the way
    }

    /// Opens the day and moves to the guest area, as the player does.
    void OpenGuestDay() {
        OpenDay();
        ASSERT_TRUE(Tap("Btn_TopView"));
        Step();
        ASSERT_EQ(Guests().GetFrontGuestCount(), 4);
    }

    GuestManager& Guests() { return Managers::Guest(); }
    GuestController* Slot(int i) { return Guests().frontGuests[static_cast<size_t>(i)]; }
    GuestLayer* View(int i) { return Slot(i)->guestUI(); }
    bool Occupied(int i) { return Slot(i)->guest()->activeSelf(); }
    int Occupants() {
        int n = 0;
        for (int i = 0; i < Guests().GetFrontGuestCount(); ++i) {
            n += Occupied(i) ? 1 : 0;
        }
        return n;
    }

    /// One arrival tick now, as the arrival clock runs it.
    void Arrive() { Guests().WaitOrVisit(); }
    /// Steps until the guest in slot `i` has come in and waits for its order.
    void UntilIdle(int i) {
        for (int n = 0; n < 200 && Slot(i)->GetState() != GuestController::State::IDLE; ++n) {
            Step();
        }
        ASSERT_EQ(Slot(i)->GetState(), GuestController::State::IDLE);
    }
    /// Steps until slot `i` is free again (its guest has faded out).
    void UntilFree(int i) {
        for (int n = 0; n < 400 && Occupied(i); ++n) {
            Step();
        }
        ASSERT_FALSE(Occupied(i));
    }

    /// The middle of the guest's touch box on screen, where a player's finger lands.
    engine::Vector2 HeadOf(int i) {
        auto* box = Slot(i)->gameObject()->GetComponent<engine::BoxCollider2D>();
        return Slot(i)->transform()->LocalToRoot().Apply(box->offset() * engine::kPixelsPerUnit);
    }
    void TouchGuest(int i) {
        TapAt(HeadOf(i));
        StepSeconds(0.2f);  // the grow and the bubble
    }
    engine::Button* GiveButton(int i) { return View(i)->GetButton(GuestLayer::Buttons::Btn_Give); }
    bool GiveShown(int i) { return GiveButton(i)->gameObject()->activeInHierarchy(); }
    void PressGive(int i) { TapAt(CanvasCentre(*GiveButton(i)->gameObject())); }
    float Patience(int i) { return View(i)->GetSlider(GuestLayer::Sliders::Slider_Patient)->value(); }
    float Alpha(int i) { return View(i)->GetImage(GuestLayer::Images::Guest)->color().a; }

    /// Pastries straight onto the shelf, oldest first.
    void Shelve(std::initializer_list<BurnManager::BurnState> states) {
        for (BurnManager::BurnState s : states) {
            Managers::Game().InputCreate(s);
        }
    }
    Speech* Bubble() { return engine::World::Get().FindObjectOfType<Speech>(); }
    int Coins() {
        engine::GameObject* source = engine::World::Get().FindWithTag("GoldCreator");
        return source ? source->childCount() : 0;
    }
};
