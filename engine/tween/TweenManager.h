#pragma once

#include <cstddef>

#include "engine/tween/Tween.h"

namespace engine {

class Object;

/// Owns every tween and advances them once per frame at FrameStage::Tweens, in creation order,
/// each by its own clock (scaled deltaTime, or unscaledDeltaTime after SetUpdate(true)).
///
/// Frame rule: a tween made before the tween stage of a frame (in Update, in a routine) takes its
/// first step with that frame's delta, so a tween of d seconds started together with a wait of d
/// seconds has reached its end when the wait resumes. A tween made during the tween stage (in an
/// OnComplete) starts with the next frame. Start values are read at the first step (after the
/// delay). Tweens live in a pool: once the pool has grown to the game's usual number of tweens,
/// neither making nor updating tweens allocates (text tweens excepted: see TextTo).
class TweenManager {
public:
    /// Registers the tween stage and the destroy hook; later calls do nothing. Making a tween
    /// installs the manager too.
    static void Install();
    /// Kills every tween without completing it and forgets them (tests, shutdown).
    static void Reset();
    /// The tween stage. Engine::Frame calls it.
    static void Update();
    /// Tweens made and not yet completed or killed.
    static std::size_t activeCount();
};

namespace tween {

/// Ends every tween; with `complete` each first jumps to its end value and fires OnComplete.
/// Tweens made by those callbacks keep running.
void KillAll(bool complete = false);
/// Completes every tween and ends it.
void CompleteAll();
/// Ends the tweens of `target` (see KillAll); returns how many there were.
int Kill(const Object* target, bool complete = false);
/// Completes the tweens of `target`; returns how many there were.
int Complete(const Object* target);
/// Whether `target` has a tween that is still active.
bool IsTweening(const Object* target);

}  // namespace tween

}  // namespace engine
