#pragma once

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "game/present/UI_Base.h"
#include "game/state/Define.h"

/// Shorthands used on objects and rectangles throughout the views.
class Extension {
public:
    /// Moves the rectangle to (offsetX, offsetY), then sets its anchors from the preset.
    /// BottomStretch leaves the anchors as they are.
    static void SetAnchor(engine::RectTransform* rect, Define::AnchorPresets preset, int offsetX = 0,
                          int offsetY = 0);

    /// The same as UI_Base::BindEvent: AddUIEvent(button, this, &MyView::OnClickStart).
    template <class... Args>
    static void AddUIEvent(Args&&... args) {
        UI_Base::BindEvent(std::forward<Args>(args)...);
    }

    template <class T>
    static T* GetOrAddComponent(engine::GameObject* object) {
        return object ? object->GetOrAddComponent<T>() : nullptr;
    }
};
