/*
 * Fits a scene to a 9:16 column and stretches a group of rectangles to the canvas height. Awake
 * measures the screen and gathers the canvas scalers, which Start then uses to set the camera
 * viewport and the scaling. Resizing runs separately: SetRectGroup starts a delayed routine that
 * ends in Resize, working on rectangles added from code or read from the template settings.
 */
#include "game/present/SetReference.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

namespace {

constexpr float kColumnAspect = 0.5625f;  // 9:16

}  // namespace

void SetReference::Awake() {
    screenWidth_ = engine::Screen::width();
    screenHeight_ = engine::Screen::height();
    // A 1080 x 2400 screen gives width_ 864 and height_ 2400; a square one gives 1920 and 1080.
    width_ = 1920.f / static_cast<float>(screenHeight_) * static_cast<float>(screenWidth_);
    height_ = 1080.f / static_cast<float>(screenWidth_) * static_cast<float>(screenHeight_);
    scalers_.clear();
    for (engine::CanvasScaler* scaler : engine::World::Get().FindObjectsOfType<engine::CanvasScaler>()) {
        scalers_.emplace_back(scaler);
    }
}

void SetReference::Start() {
    if (height_ > 1620 && width_ <= 1080) {
        return;  // 9:16 or taller
    }
    // The screen's aspect relative to the column's. A square screen gives a = 1.78, so the
    // viewport is 1 / a = 0.5625 wide and starts at 0.21875, leaving equal bars left and right.
    float a = (static_cast<float>(screenWidth_) / static_cast<float>(screenHeight_)) / kColumnAspect;
    engine::Rect viewport =
        a < 1 ? engine::Rect{0, (1 - a) / 2, 1, a} : engine::Rect{(1 - 1 / a) / 2, 0, 1 / a, 1};
    if (auto* camera = gameObject()->GetComponent<engine::Camera>()) {
        camera->SetRect(viewport);
    } else {
        engine::log::Warning("SetReference on \"" + gameObject()->name() + "\" has no Camera beside it.");
    }
    for (const auto& scaler : scalers_) {
        // The scalers were gathered in Awake and are held weakly, so one destroyed since then is
        // skipped.
        if (scaler) {
            scaler->SetMatchWidthOrHeight(1);
        }
    }
}

void SetReference::SetRectGroup(engine::RectTransform* rect) {
    rectGroup.emplace_back(rect);
}

void SetReference::SetRectGroup() {
    engine::StartRoutine(this, ResizeLater());
}

engine::Routine SetReference::ResizeLater() {
    // The group is read only after this wait, so rectangles added in the meantime are resized too.
    co_await engine::WaitForSeconds(0.1f);
    Resize();
}

void SetReference::Resize() {
    if (rectGroup.empty()) {
        return;
    }
    engine::GameObject* scene = nullptr;
    for (engine::Canvas* canvas : engine::Canvas::ActiveCanvases()) {
        if (canvas->gameObject()->name() == "Scene") {
            scene = canvas->gameObject();
            break;
        }
    }
    // Without this object nothing in the group is resized either.
    engine::GameObject* area = scene ? scene->Find("Scene_Game/Viewport/AreaContent") : nullptr;
    if (!area) {
        engine::log::Warning("SetReference: no Scene/Scene_Game/Viewport/AreaContent to resize.");
        return;
    }
    float height = scene->transform()->rect().height;
    // Axis 1 is the vertical one; widths are left alone.
    area->transform()->SetSizeWithCurrentAnchors(1, height);
    for (const auto& rect : rectGroup) {
        if (rect) {
            rect->SetSizeWithCurrentAnchors(1, height);
        }
    }
}

void ReadSetReference(SetReference& c, const nlohmann::json& j, engine::TemplateContext& ctx) {
    if (!j.contains("rectGroup")) {
        return;
    }
    const nlohmann::json& list = j.at("rectGroup");
    if (!list.is_array()) {
        engine::log::Error("SetReference.rectGroup must be a list of object paths");
        return;
    }
    // Entries that aren't strings are logged and dropped, and the rest still count.
    std::vector<std::string> paths;
    for (const auto& p : list) {
        if (p.is_string()) {
            paths.push_back(p.get<std::string>());
        } else {
            engine::log::Error("SetReference.rectGroup: not an object path: " + p.dump());
        }
    }
    engine::Weak<SetReference> self(&c);
    engine::TemplateContext* context = &ctx;
    // The paths are copied into the deferred step and looked up when it runs. The component is
    // held weakly and may be gone by then, but the context is a plain pointer and must still be
    // alive.
    ctx.Defer([self, paths, context] {
        for (const std::string& path : paths) {
            engine::GameObject* o = context->FindByPath(path);
            if (!o) {
                engine::log::Error("SetReference.rectGroup: no object \"" + path + "\"");
            } else if (self) {
                self->rectGroup.emplace_back(o->transform());
            }
        }
    });
}
