/*
 * Scrolls a set of backgrounds left and moves each one back to the right once it passes the wrap
 * point. The template reader sets the speed at once but resolves the background paths in a
 * deferred step, so the list stays empty until that has run.
 */
#include "game/present/InfiniteMap.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

void InfiniteMap::Update() {
    float step = speed * engine::Time::deltaTime();
    for (const auto& weak : backgrounds) {
        engine::RectTransform* bg = weak.Get();
        if (!bg) {
            continue;
        }
        engine::Vector3 p = bg->localPosition();
        p.x -= step;
        // Adding a fixed width keeps the overshoot, and with it the spacing between pictures:
        // -2250 becomes 2230, not 2240.
        if (p.x < kWrapAt) {
            p.x += kWrapBy;
        }
        bg->SetLocalPosition(p);
    }
}

void ReadInfiniteMap(InfiniteMap& c, const nlohmann::json& j, engine::TemplateContext& ctx) {
    if (j.contains("speed")) {
        if (j.at("speed").is_number()) {
            c.speed = j.at("speed").get<float>();
        } else {
            engine::log::Error("InfiniteMap.speed must be a number: " + j.at("speed").dump());
        }
    }
    if (!j.contains("backgrounds")) {
        return;
    }
    if (!j.at("backgrounds").is_array()) {
        engine::log::Error("InfiniteMap.backgrounds must be a list of object paths");
        return;
    }
    std::vector<std::string> paths;
    for (const auto& p : j.at("backgrounds")) {
        if (p.is_string()) {
            paths.push_back(p.get<std::string>());
        } else {
            engine::log::Error("InfiniteMap.backgrounds: not an object path: " + p.dump());
        }
    }
    // The deferred step may run after the component is gone, hence the weak reference. The paths
    // are copied, but the context is held by plain pointer and must outlive the step.
    engine::Weak<InfiniteMap> self(&c);
    engine::TemplateContext* context = &ctx;
    ctx.Defer([self, paths, context] {
        for (const std::string& path : paths) {
            engine::GameObject* o = context->FindByPath(path);
            if (!o) {
                engine::log::Error("InfiniteMap.backgrounds: no object \"" + path + "\"");
            } else if (self) {
                self->backgrounds.emplace_back(o->transform());
            }
        }
    });
}
