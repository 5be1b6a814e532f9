#pragma once

#include <functional>

#include "game/state/Define.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

/// What the guests ask of the screens built above them: the order zone of the screen on show, the
/// open-time floaters and the failure flash, and the banners. The root points these at the views;
/// while a link is unset its call is skipped (no screen on show).
struct GuestLinks {
    /// The base area of the game or tutorial screen on show ("Layers/GuestLayers" lives under it).
    static inline std::function<engine::GameObject*()> baseArea;
    /// `TimeBonus.Play(seconds, isSuccess)` under the roof's timer-effect anchor.
    static inline std::function<void(float seconds, bool isSuccess)> showTimeBonus;
    /// `Effect_Failed` shown and initialised.
    static inline std::function<void()> showFailed;
    /// One coin of a hand-over from the gold source `source` (its GoldCreator) to the gold counter.
    static inline std::function<void(engine::GameObject* source)> createGold;
    /// The stand's experience bar follows the experience just gained (`CartManager.isExpUpper`).
    static inline std::function<void()> raiseExp;
    /// An alarm banner of `type`.
    static inline std::function<void(Define::AlarmType type)> showAlarm;

    static void Reset() {
        baseArea = nullptr;
        showTimeBonus = nullptr;
        showFailed = nullptr;
        showAlarm = nullptr;
        createGold = nullptr;
        raiseExp = nullptr;
    }
};
