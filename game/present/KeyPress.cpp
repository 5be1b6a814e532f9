/*
 * Injects a touch down and up at a canvas point, so a key goes through the same input path as a
 * finger; PressNamed and Press only work out the point and end in PressAt.
 */
#include "game/present/KeyPress.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace key_press {
namespace {

// A finger no touch screen reports, so a key's press never merges with a real finger's.
constexpr int kKeyboardFinger = 9;
bool keyboardInUse = false;

}  // namespace

void PressAt(engine::Vector2 canvasPoint) {
    engine::Input::InjectTouchDown(kKeyboardFinger, canvasPoint);
    engine::Input::InjectTouchUp(kKeyboardFinger, canvasPoint);
    // Each press function sets this by ending here; a PressNamed that finds no active object
    // leaves it unchanged.
    keyboardInUse = true;
}

void Press(const engine::GameObject& object) {
    engine::Vector2 corners[4];
    object.transform()->GetRootCorners(corners);
    PressAt((corners[0] + corners[2]) / 2.f);
}

bool PressNamed(std::string_view name) {
    engine::GameObject* object = engine::World::Get().Find(name);
    if (!object || !object->activeInHierarchy()) {
        return false;
    }
    Press(*object);
    return true;
}

bool KeyboardInUse() {
    return keyboardInUse;
}

void SetKeyboardInUse(bool inUse) {
    keyboardInUse = inUse;
}

}  // namespace key_press
