/*
 * Holds a target page and lets Update ease the scrollbar and tab bar towards it. Tab clicks and
 * wheel steps set the target through ChangeArea; a drag sets it when it ends. Start fills pos
 * before its ChangeArea call reads it. Updates run on demand, so motion that has not settled has
 * to ask for the next frame through FrameDemand.
 */
#include "game/present/NestedScrollManager.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/FrameDemand.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/resource/Resources.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "game/present/ScrollScript.h"

namespace {

// Both shares are of the remaining gap per Update, not per second: with kGlide a gap of 1 shrinks
// to 0.9, then 0.81.
constexpr float kGlide = 0.1f;
constexpr float kEase = 0.25f;
constexpr float kSettle = 0.1f;  // seconds before the tab icons start to move
const engine::Vector3 kRaised{0, 100, 0};
const engine::Vector3 kRest{0, 20, 0};
const engine::Vector3 kBig{1.2f, 1.2f, 1};

}  // namespace

void NestedScrollManager::Start() {
    SetUpdateOnDemand(true);  // asks for frames only while something glides
    for (int i = 0; i < SIZE; ++i) {
        // Gives 0, 1/3, 2/3 and 1, the scrollbar values of the four pages.
        pos[i] = distance * static_cast<float>(i);
    }
    FindTabBar();
    ChangeArea(2);
}

void NestedScrollManager::FindTabBar() {
    tabs_.clear();
    engine::GameObject* parent = gameObject()->parent();
    engine::GameObject* bar = parent ? parent->Find("TabLayer") : nullptr;
    if (!bar) {
        engine::log::Warning("NestedScrollManager on \"" + gameObject()->name() + "\": no sibling TabLayer.");
        return;
    }
    engine::GameObject* slider = bar->Find("TabSlider");
    tabSlider_.Reset(slider ? slider->GetComponent<engine::Slider>() : nullptr);
    for (const auto& child : bar->children()) {
        // The slider shares the bar with the tabs but is not one; counting it would shift the page
        // index of the tabs after it.
        if (child.get() == slider) {
            continue;
        }
        Tab tab;
        tab.button.Reset(child->transform());
        tab.image.Reset(child->GetComponent<engine::Image>());
        tab.icon.Reset(child->childCount() > 0 ? child->GetChild(0)->transform() : nullptr);
        tab.label.Reset(child->childCount() > 1 ? child->GetChild(1) : nullptr);
        if (auto* button = child->GetComponent<engine::Button>()) {
            int index = static_cast<int>(tabs_.size());
            engine::Weak<NestedScrollManager> self(this);
            button->onClick.AddListener([self, index] {
                if (self) {
                    self->ChangeArea(index);
                }
            });
        }
        tabs_.push_back(tab);
    }
}

// An index outside 0 to 3 is ignored, which stops wheel steps at the end pages: from 3, a step to
// 4 changes nothing.
void NestedScrollManager::ChangeArea(int n) {
    if (n < 0 || n >= SIZE) {
        return;
    }
    targetIdx = n;
    targetPos = pos[n];
}

void NestedScrollManager::OnScroll(engine::PointerEventData& e) {
    if (IsDrag) {
        return;
    }
    // Sideways scrolling wins when both axes move; the vertical delta is negated, so y = -1 gives
    // step 1, the next page.
    const float step = e.scrollDelta.x != 0 ? e.scrollDelta.x : -e.scrollDelta.y;
    if (step != 0) {
        ChangeArea(targetIdx + (step > 0 ? 1 : -1));
    }
}

// Each page owns the values less than 1/6 from its own: 0.4 lies 0.07 from 1/3, so it picks page
// 1. With no match targetIdx stays as it was.
float NestedScrollManager::SetPos() {
    float value = scrollBar ? scrollBar->value() : 0;
    for (int i = 0; i < SIZE; ++i) {
        if (value < pos[i] + distance * 0.5f && value > pos[i] - distance * 0.5f) {
            targetIdx = i;
            return pos[i];
        }
    }
    return 0;
}

void NestedScrollManager::OnBeginDrag(engine::PointerEventData&) {
    curPos = SetPos();
}

void NestedScrollManager::OnDrag(engine::PointerEventData&) {
    // Set by the first drag step, not by OnBeginDrag; while it holds, Update leaves the scrollbar
    // value alone instead of pulling against the finger.
    IsDrag = true;
}

void NestedScrollManager::OnEndDrag(engine::PointerEventData& e) {
    IsDrag = false;
    targetPos = SetPos();
    // Exact comparison works because both values come from SetPos. Equal means the drag ended
    // nearest its starting page, so the last step decides: from 1/3, a delta.x of 20 passes kFlick
    // and targets page 0, while -20 targets page 2.
    if (targetPos == curPos) {
        if (e.delta.x > kFlick && curPos - distance >= 0) {
            --targetIdx;
            targetPos = curPos - distance;
        } else if (e.delta.x < -kFlick && curPos + distance <= 1.01f) {
            // The limit of 1.01 leaves room for rounding when 2/3 + 1/3 should reach 1; from the
            // last page the sum is about 1.33 and fails.
            ++targetIdx;
            targetPos = curPos + distance;
        }
    }
    ScrollPagesUp();
}

// The page where the drag began is skipped, so a drag that turns no page keeps that list's
// position.
void NestedScrollManager::ScrollPagesUp() {
    engine::RectTransform* content = contentTrans.Get();
    if (!content) {
        return;
    }
    for (int i = 0; i < SIZE && i < content->childCount(); ++i) {
        engine::GameObject* page = content->GetChild(i)->gameObject();
        if (!page->GetComponent<ScrollScript>() || curPos == pos[i] || targetPos != pos[i]) {
            continue;
        }
        engine::GameObject* bar = page->Find("SafeArea/Scrollbar Vertical");
        if (auto* scrollbar = bar ? bar->GetComponent<engine::Scrollbar>() : nullptr) {
            scrollbar->SetValue(1);
        }
    }
}

void NestedScrollManager::Update() {
    engine::Scrollbar* bar = scrollBar.Get();
    if (bar && tabSlider_) {
        tabSlider_->SetValue(bar->value());
    }
    if (IsDrag) {
        engine::FrameDemand::Continuous();
    } else {
        if (bar) {
            const float before = bar->value();
            bar->SetValue(before + (targetPos - before) * kGlide);
            if (bar->value() != before) {
                engine::FrameDemand::Continuous();
            }
        }
        for (size_t i = 0; i < tabs_.size(); ++i) {
            if (engine::RectTransform* button = tabs_[i].button.Get()) {
                button->SetSizeWithCurrentAnchors(0,
                                                  static_cast<int>(i) == targetIdx ? kWideTab : kNarrowTab);
            }
        }
    }
    elapsed_ += engine::Time::deltaTime();
    // elapsed_ is never reset, so this wait happens once, after the start; without the request no
    // further Update might come to end it.
    if (elapsed_ < kSettle) {
        engine::FrameDemand::Continuous();
        return;
    }
    UpdateTabs();
}

void NestedScrollManager::UpdateTabs() {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const Tab& tab = tabs_[i];
        bool selected = static_cast<int>(i) == targetIdx;
        if (engine::RectTransform* icon = tab.icon.Get()) {
            const engine::Vector3 position =
                engine::Vector3::Lerp(icon->localPosition(), selected ? kRaised : kRest, kEase);
            const engine::Vector3 scale =
                engine::Vector3::Lerp(icon->localScale(), selected ? kBig : engine::Vector3::one(), kEase);
            // Compared before the setters below, which would otherwise make both sides equal and
            // end the motion early.
            if (position != icon->localPosition() || scale != icon->localScale()) {
                engine::FrameDemand::Continuous();
            }
            icon->SetLocalPosition(position);
            icon->SetLocalScale(scale);
        }
        if (engine::Image* image = tab.image.Get()) {
            if (const engine::Sprite* sprite = tapBtnSprites[selected ? 0 : 1]) {
                image->SetSprite(sprite);
            }
        }
        if (engine::GameObject* label = tab.label.Get(); label && label->activeSelf() != selected) {
            label->SetActive(selected);
        }
    }
}

void ReadNestedScrollManager(NestedScrollManager& c, const nlohmann::json& j, engine::TemplateContext& ctx) {
    engine::Weak<NestedScrollManager> self(&c);
    engine::TemplateContext* context = &ctx;
    auto object = [&](const char* key, auto assign) {
        if (!j.contains(key)) {
            return;
        }
        if (!j.at(key).is_string()) {
            engine::log::Error(std::string("NestedScrollManager.") + key + " must be an object path");
            return;
        }
        std::string path = j.at(key).get<std::string>();
        std::string where = key;
        // The callback may run after this function returns, so it holds copies of the path and
        // key; the context is held by pointer and must still exist then.
        ctx.Defer([self, context, path, where, assign] {
            engine::GameObject* o = context->FindByPath(path);
            if (!o) {
                engine::log::Error("NestedScrollManager." + where + ": no object \"" + path + "\"");
            } else if (self) {
                assign(*self, *o);
            }
        });
    };
    object("scrollBar", [](NestedScrollManager& m, engine::GameObject& o) {
        m.scrollBar.Reset(o.GetComponent<engine::Scrollbar>());
        if (!m.scrollBar) {
            engine::log::Error("NestedScrollManager.scrollBar: \"" + o.name() + "\" has no Scrollbar");
        }
    });
    object("contentTrans",
           [](NestedScrollManager& m, engine::GameObject& o) { m.contentTrans.Reset(o.transform()); });
    if (j.contains("tapBtnSprites")) {
        const nlohmann::json& list = j.at("tapBtnSprites");
        if (!list.is_array() || list.size() != 2) {
            engine::log::Error("NestedScrollManager.tapBtnSprites must be two sprite references");
            return;
        }
        for (size_t i = 0; i < 2; ++i) {
            // An entry that is not a string becomes null, and UpdateTabs then keeps the image's
            // own sprite.
            c.tapBtnSprites[i] =
                list[i].is_string() ? engine::Resources::LoadSprite(list[i].get<std::string>()) : nullptr;
        }
    }
}
