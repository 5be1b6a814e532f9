#pragma once

// Internal to engine/tween: the pooled state of one tween.

#include <cstdint>
#include <memory>

#include "engine/tween/Tween.h"

namespace engine {

class TextTweenState;

namespace detail {

enum class TweenKind : uint8_t { Value, Punch, Jump, Text };
enum class TweenState : uint8_t { Free, Playing, Dead };

struct TweenRecord {
    uint32_t generation = 1;
    TweenState state = TweenState::Free;
    TweenKind kind = TweenKind::Value;
    uint8_t dims = 1;
    bool unscaled = false;
    bool relative = false;
    bool started = false;
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    int loops = 1;      // -1: forever
    int loopIndex = 0;  // loops completed (only its parity matters for endless loops)
    float duration = 0;
    float delayLeft = 0;
    float position = 0;  // seconds into the current loop
    Object* target = nullptr;

    TweenValue from, to;  // Value: the two ends; Punch and Jump: `from` is the start value
    TweenValue param;     // Punch: the punch vector; Jump: power and jump count in v[0], v[1]
    float vibrato = 10, elasticity = 1;

    TweenGetter get;
    TweenSetter set;
    TweenCallback onComplete;
    std::unique_ptr<TextTweenState> text;  // kept with the slot once made, for reuse
};

/// A fresh record of `kind` (options at their defaults) and its handle.
TweenRecord& NewTween(TweenKind kind, Object* target, float duration, Tween& handle);
/// The record of a tween that is still active, else null.
TweenRecord* FindTween(const Tween& handle);
/// Ends one tween (see Tween::Complete and Tween::Kill).
void CompleteTween(TweenRecord& record);
void KillTween(TweenRecord& record);

}  // namespace detail

/// Builds Tween handles inside engine/tween.
struct TweenAccess {
    static Tween Make(uint32_t slot, uint32_t generation) { return Tween(slot, generation); }
};

}  // namespace engine
