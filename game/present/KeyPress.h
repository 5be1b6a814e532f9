#pragma once

#include <string_view>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

/// Keys that stand in for a finger: a key presses a button where a finger would (a touch down and
/// up on its centre, through the same event system), so a hidden, locked or covered button does
/// nothing for a key either.
namespace key_press {

/// A press and release on the centre of `object`'s rectangle, seen by the next frame.
void Press(const engine::GameObject& object);
/// A press and release at a canvas point (canvas pixels), as a finger's.
void PressAt(engine::Vector2 canvasPoint);
/// Presses the active object of that name; false when there is none.
bool PressNamed(std::string_view name);

/// True once the player has used a game key; the pans then show their keys.
bool KeyboardInUse();
void SetKeyboardInUse(bool inUse);

}  // namespace key_press
