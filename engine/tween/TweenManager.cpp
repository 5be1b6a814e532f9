/*
 * Advances pooled tweens once per frame and turns their elapsed time into values passed to
 * setters. The Create functions fill a record from NewTween; from then on Update drives it through
 * Step, which reads the start value in Startup, writes values in Apply and ends the tween in
 * Finish. Finish only marks a record dead; Compact later returns its slot to the pool, and only
 * when nothing is walking the active list. All of this works on the one Manager returned by M(),
 * so a setter or callback may re-enter these functions while a walk is running.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameDemand.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/tween/TextTweenState.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

namespace detail {

namespace {

// A loop counts as played when its time is this close below the duration, so that ten frames of
// 0.1f finish a tween of 1 s in the tenth frame.
constexpr float kTimeTolerance = 1e-5f;
constexpr uint32_t kChunkSize = 64;

struct Manager {
    // Records live in chunks so that they never move: a setter or callback running inside one may
    // make new tweens.
    std::vector<std::unique_ptr<std::array<TweenRecord, kChunkSize>>> chunks;
    // Slots handed out so far, free ones included; FindTween rejects handles at or above it.
    uint32_t slotCount = 0;
    std::vector<uint32_t> active;  // slots in creation order (dead ones until compacted)
    std::vector<uint32_t> freeSlots;
    // Depth of the walks over `active` now running. Compact does nothing while it is above zero,
    // since removing entries would shift the positions the walks index by.
    int iterating = 0;
    // Raised by Finish and cleared by Compact, which skips its scan when this is zero.
    size_t deadCount = 0;
    bool installed = false;
};

Manager& M() {
    static Manager m;
    return m;
}

// Slot 70 is entry 6 of chunk 1. The reference stays valid when `chunks` grows, because the vector
// holds pointers to the arrays.
TweenRecord& At(uint32_t slot) {
    return (*M().chunks[slot / kChunkSize])[slot % kChunkSize];
}

void Compact() {
    Manager& m = M();
    if (m.iterating > 0 || m.deadCount == 0) {
        return;
    }
    // The erase keeps the order of the survivors, so tweens still update in creation order.
    std::erase_if(m.active, [&](uint32_t slot) {
        TweenRecord& r = At(slot);
        if (r.state != TweenState::Dead) {
            return false;
        }
        r.state = TweenState::Free;
        // Handles to the ended tween carry the old number, so FindTween no longer matches them
        // once the slot is reused.
        ++r.generation;
        // Destroying the callables waits until here, not in Finish: a setter that kills its own
        // tween during Update is still running at that point.
        r.get.Reset();
        r.set.Reset();
        r.onComplete.Reset();
        m.freeSlots.push_back(slot);
        return true;
    });
    m.deadCount = 0;
}

uint32_t AllocateSlot() {
    Manager& m = M();
    // Dead slots are reclaimed before the pool grows. During a walk Compact does nothing, so a new
    // slot is taken instead.
    if (m.freeSlots.empty()) {
        Compact();
    }
    if (!m.freeSlots.empty()) {
        uint32_t slot = m.freeSlots.back();
        m.freeSlots.pop_back();
        return slot;
    }
    if (m.slotCount % kChunkSize == 0) {
        m.chunks.push_back(std::make_unique<std::array<TweenRecord, kChunkSize>>());
    }
    return m.slotCount++;
}

// Shortens `v` to `maxLength` and keeps its direction; a shorter vector comes back unchanged. The
// test for a positive length rules out dividing by zero.
Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float length = v.Length();
    return length > maxLength && length > 0 ? v * (maxLength / length) : v;
}

// The punch is a chain of segments between alternating, decaying extremes, each segment longer
// than the one before; the ease shapes every segment. The last extreme is the start value itself.
Vector3 PunchOffset(const TweenRecord& r, float t) {
    Vector3 punch{r.param.v[0], r.param.v[1], r.param.v[2]};
    // A vibrato of 10 over 0.5 s gives 5 segments. Two is the least that can swing out to the
    // punch and come back.
    int segments = std::max(2, static_cast<int>(r.vibrato * r.duration));
    float strength = punch.Length();
    float decay = strength / segments;
    // The sum 1 + 2 + ... + segments, so that the widths add up to 1: with 5 segments it is 15,
    // and they run from 1/15 to 5/15 of the duration.
    float totalWeight = segments * (segments + 1) / 2.f;
    float elasticity = std::clamp(r.elasticity, 0.f, 1.f);
    float begin = 0;
    Vector3 previous{};
    for (int i = 0; i < segments; ++i) {
        float s = strength - decay * i;
        // With 5 segments, a punch of length 1 and elasticity 1, the extremes are 1, -0.8, 0.6,
        // -0.4 and 0. Elasticity scales only the swings to the opposite side; at 0 those stop at
        // the start value.
        Vector3 extreme = i == segments - 1 ? Vector3{}
                          : i == 0          ? punch
                          : i % 2 == 1      ? ClampMagnitude(punch, s * elasticity) * -1.f
                                            : ClampMagnitude(punch, s);
        float width = (i + 1) / totalWeight;
        // The last segment takes whatever is left, so rounding in the summed widths can't let a
        // `t` near 1 fall through.
        if (t < begin + width || i == segments - 1) {
            float u = std::clamp((t - begin) / width, 0.f, 1.f);
            return previous + (extreme - previous) * EvaluateEase(r.ease, u);
        }
        begin += width;
        previous = extreme;
    }
    return {};
}

// Sets the value for time fraction `t` of the current leg (t = 1: the leg's end, exactly).
void Apply(TweenRecord& r, float t, bool backwards) {
    if (backwards) {
        // Mirrored before easing, so a backward leg retraces the forward curve: at a quarter of
        // its time it shows the value the forward leg had at three quarters.
        t = 1 - t;
    }
    TweenValue out = r.from;
    switch (r.kind) {
        case TweenKind::Value: {
            float e = EvaluateEase(r.ease, t);
            // Copied rather than interpolated, because from + (to - from) can miss `to` by a
            // rounding error. At 0 `out` already holds the start value.
            if (e == 1) {
                out = r.to;
            } else if (e != 0) {
                for (int i = 0; i < r.dims; ++i) {
                    out.v[i] = r.from.v[i] + (r.to.v[i] - r.from.v[i]) * e;
                }
            }
            break;
        }
        case TweenKind::Punch:
            // At both ends the offset is left out, so the start value is written back unchanged.
            if (t > 0 && t < 1) {
                Vector3 offset = PunchOffset(r, t);
                out.v[0] += offset.x;
                out.v[1] += offset.y;
                out.v[2] += offset.z;
            }
            break;
        case TweenKind::Jump: {
            float e = EvaluateEase(r.ease, t);
            if (e == 1) {
                out = r.to;
                break;
            }
            for (int i = 0; i < 3; ++i) {
                out.v[i] = r.from.v[i] + (r.to.v[i] - r.from.v[i]) * e;
            }
            float jumps = std::max(1.f, r.param.v[1]);
            // With 2 jumps and e = 0.625 the phase is 1.25, which leaves 0.25 within the second
            // arc and lifts by 4 × 0.25 × 0.75 = 0.75 of the power. The clamp keeps an
            // overshooting ease from starting an extra arc.
            float phase = std::clamp(e, 0.f, 1.f) * jumps;
            phase -= std::floor(phase);
            out.v[1] += r.param.v[0] * 4 * phase * (1 - phase);
            break;
        }
        case TweenKind::Text:
            // The text state shows its own text, so this returns before `r.set`.
            r.text->Apply(EvaluateEase(r.ease, t));
            return;
    }
    r.set(out);
}

// Runs once per tween, on its first step after the delay or when it is completed before that, so
// `from` is the value at that moment and not at creation.
void Startup(TweenRecord& r) {
    r.started = true;
    switch (r.kind) {
        case TweenKind::Value:
        case TweenKind::Jump:
            r.from = r.get();
            // Turns the offset into an absolute end value: from 10 with an offset of 50 gives 60.
            // Later loops reuse that same pair and do not add up.
            if (r.relative) {
                for (int i = 0; i < 4; ++i) {
                    r.to.v[i] += r.from.v[i];
                }
            }
            break;
        case TweenKind::Punch:
            r.from = r.get();
            break;
        case TweenKind::Text:
            r.text->Start();
            break;
    }
}

// The leg in progress plays backwards on odd loops of a yoyo.
bool Backwards(const TweenRecord& r) {
    return r.loopType == LoopType::Yoyo && r.loopIndex % 2 == 1;
}

void Finish(TweenRecord& r, bool fireCallback) {
    Manager& m = M();
    // Marked dead before the callback runs, so FindTween no longer returns this tween inside it.
    // Nothing reads `r` after the callback.
    r.state = TweenState::Dead;
    ++m.deadCount;
    if (fireCallback && r.onComplete) {
        // Moved out first: the callback may make tweens, which could reuse this very slot.
        TweenCallback callback = std::move(r.onComplete);
        callback();
    }
}

void Step(TweenRecord& r, float dt) {
    if (r.delayLeft > 0) {
        r.delayLeft -= dt;
        if (r.delayLeft > kTimeTolerance) {
            return;
        }
        // Time beyond the delay is played in the same frame: 0.05 s left and a delta of 0.1 s give
        // a first step of 0.05 s.
        dt = std::max(0.f, -r.delayLeft);
        r.delayLeft = 0;
    }
    if (!r.started) {
        Startup(r);
    }
    // Without a duration there is no fraction to compute. An endless tween stays active and writes
    // its end value every frame.
    if (r.duration <= 0) {
        Apply(r, 1, false);
        if (r.loops >= 0) {
            Finish(r, true);
        }
        return;
    }
    r.position += dt;
    if (r.position + kTimeTolerance >= r.duration) {
        // One long frame may finish several loops: at position 1.2 with a duration of 0.5, two
        // have passed and 0.2 s remain for the current one.
        int passed = static_cast<int>(std::floor((r.position + kTimeTolerance) / r.duration));
        if (r.loops >= 0 && r.loopIndex + passed >= r.loops) {
            // Backwards must see the last loop's index, not the count: two yoyo loops end on index
            // 1, which plays backwards and lands on the start value.
            r.loopIndex = r.loops - 1;
            Apply(r, 1, Backwards(r));
            r.loopIndex = r.loops;
            r.position = r.duration;
            Finish(r, true);
            return;
        }
        r.loopIndex += passed;
        if (r.loops < 0) {
            // An endless tween needs only the parity for Backwards, so the index stays small
            // however long it runs.
            r.loopIndex %= 2;
        }
        // The tolerance can count a loop that is slightly short of its duration, which would leave
        // a tiny negative position.
        r.position = std::max(0.f, r.position - passed * r.duration);
    }
    Apply(r, r.position / r.duration, Backwards(r));
}

// A null target matches nothing, so tweens made without a target can't be ended through one.
bool Matches(const TweenRecord& r, const Object* target) {
    return r.state == TweenState::Playing && target && r.target == target;
}

// Runs `fn` on every playing tween that exists now; tweens made meanwhile are left alone.
template <class Fn>
int ForEachPlaying(Fn&& fn) {
    Manager& m = M();
    ++m.iterating;
    int n = 0;
    // The count is taken up front, and entries are read by index because `fn` may append to
    // `active` and reallocate it. The result counts the tweens for which `fn` returned true.
    const size_t count = m.active.size();
    for (size_t i = 0; i < count; ++i) {
        TweenRecord& r = At(m.active[i]);
        if (r.state == TweenState::Playing && fn(r)) {
            ++n;
        }
    }
    --m.iterating;
    Compact();
    return n;
}

// Kills without completing, so neither the setter nor OnComplete runs for an object that is being
// destroyed.
void OnObjectDestroyed(Object* object) {
    if (M().active.empty()) {
        return;
    }
    ForEachPlaying([object](TweenRecord& r) {
        if (r.target != object) {
            return false;
        }
        KillTween(r);
        return true;
    });
}

}  // namespace

// Puts a possibly reused record back to the defaults and lists it last. The generation is kept,
// since Compact has already raised it; the caller fills in the end value and callables.
TweenRecord& NewTween(TweenKind kind, Object* target, float duration, Tween& handle) {
    TweenManager::Install();
    Manager& m = M();
    uint32_t slot = AllocateSlot();
    TweenRecord& r = At(slot);
    r.state = TweenState::Playing;
    r.kind = kind;
    r.dims = 1;
    r.unscaled = false;
    r.relative = false;
    r.started = false;
    r.loopType = LoopType::Restart;
    r.ease = kDefaultEase;
    r.loops = 1;
    r.loopIndex = 0;
    r.duration = duration;
    r.delayLeft = 0;
    r.position = 0;
    r.target = target;
    r.from = r.to = r.param = TweenValue{};
    r.vibrato = 10;
    r.elasticity = 1;
    m.active.push_back(slot);
    handle = TweenAccess::Make(slot, r.generation);
    return r;
}

// Returns null for a default handle (its slot is UINT32_MAX), for an older generation, and for a
// tween that has ended but is not compacted yet.
TweenRecord* FindTween(const Tween& handle) {
    Manager& m = M();
    if (handle.slot() >= m.slotCount) {
        return nullptr;
    }
    TweenRecord& r = At(handle.slot());
    return r.generation == handle.generation() && r.state == TweenState::Playing ? &r : nullptr;
}

void CompleteTween(TweenRecord& r) {
    if (r.state != TweenState::Playing) {
        return;
    }
    // A tween still in its delay has no start value yet, and a relative end value is still a bare
    // offset.
    if (!r.started) {
        Startup(r);
    }
    if (r.loops >= 0) {
        // Moves to the final loop so that a yoyo ends on the correct side. An endless tween keeps
        // its index and ends the leg in progress.
        r.loopIndex = std::max(0, r.loops - 1);
    }
    Apply(r, 1, Backwards(r));
    Finish(r, true);
    Compact();
}

void KillTween(TweenRecord& r) {
    if (r.state != TweenState::Playing) {
        return;
    }
    Finish(r, false);
    Compact();
}

Tween CreateValueTween(int dims, TweenGetter get, TweenSetter set, const TweenValue& end, float duration,
                       Object* target) {
    Tween handle;
    TweenRecord& r = NewTween(TweenKind::Value, target, duration, handle);
    // Kept within the four floats of a TweenValue, which Apply indexes up to `dims`.
    r.dims = static_cast<uint8_t>(std::clamp(dims, 1, 4));
    r.to = end;
    r.get = std::move(get);
    r.set = std::move(set);
    return handle;
}

Tween CreatePunchTween(TweenGetter get, TweenSetter set, Vector3 punch, float duration, int vibrato,
                       float elasticity, Object* target) {
    Tween handle;
    TweenRecord& r = NewTween(TweenKind::Punch, target, duration, handle);
    r.dims = 3;
    r.param = TweenValue{{punch.x, punch.y, punch.z, 0}};
    r.vibrato = static_cast<float>(vibrato);
    r.elasticity = elasticity;
    r.get = std::move(get);
    r.set = std::move(set);
    return handle;
}

Tween CreateJumpTween(TweenGetter get, TweenSetter set, Vector3 end, float power, int jumps, float duration,
                      Object* target) {
    Tween handle;
    TweenRecord& r = NewTween(TweenKind::Jump, target, duration, handle);
    r.dims = 3;
    r.to = TweenValue{{end.x, end.y, end.z, 0}};
    // Apply reads the height from the first entry and the number of arcs from the second; a count
    // of 0 or less is stored as 1.
    r.param = TweenValue{{power, static_cast<float>(std::max(1, jumps)), 0, 0}};
    r.get = std::move(get);
    r.set = std::move(set);
    return handle;
}

}  // namespace detail

using detail::M;
using detail::TweenRecord;

void TweenManager::Install() {
    detail::Manager& m = M();
    if (m.installed) {
        return;
    }
    // Without this flag a second call would register the stage again and step every tween twice
    // per frame.
    m.installed = true;
    m.active.reserve(256);
    m.freeSlots.reserve(256);
    Engine::AddStage(FrameStage::Tweens, [] { TweenManager::Update(); });
    World::Get().AddDestroyHook(&detail::OnObjectDestroyed);
    // A tween that ends (an opening, a move, a punch) moves something every frame, at the display's
    // rate; a delayed one too, as its wait is counted in frames. Endless loops are the screen's
    // ambient life (a blinking caption, a sway): they look the same at FrameDemand::kAmbientFrameRate.
    FrameDemand::AddSource([] {
        if (M().active.empty()) {
            return;
        }
        bool ends = false, endless = false;
        detail::ForEachPlaying([&](TweenRecord& r) {
            (r.loops < 0 ? endless : ends) = true;
            return false;
        });
        // One finite tween is enough to ask for continuous frames, even beside endless ones.
        if (ends) {
            FrameDemand::Continuous();
        } else if (endless) {
            FrameDemand::AtRate(FrameDemand::kAmbientFrameRate);
        }
    });
}

// The pool and the registrations stay in place, so new tweens can be made right away.
void TweenManager::Reset() {
    detail::ForEachPlaying([](TweenRecord& r) {
        detail::KillTween(r);
        return true;
    });
}

void TweenManager::Update() {
    detail::Manager& m = M();
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    // A callback may call Kill, whose own walk ends with Compact; the count is still above zero
    // then, so `active` keeps its positions until this loop is done.
    ++m.iterating;
    const size_t count = m.active.size();
    for (size_t i = 0; i < count; ++i) {
        TweenRecord& r = detail::At(m.active[i]);
        if (r.state == detail::TweenState::Playing) {
            detail::Step(r, r.unscaled ? unscaled : scaled);
        }
    }
    --m.iterating;
    detail::Compact();
}

// Counts by state because `active` may still list dead tweens.
size_t TweenManager::activeCount() {
    detail::Manager& m = M();
    size_t n = 0;
    for (uint32_t slot : m.active) {
        n += detail::At(slot).state == detail::TweenState::Playing;
    }
    return n;
}

namespace tween {

void KillAll(bool complete) {
    detail::ForEachPlaying([complete](TweenRecord& r) {
        complete ? detail::CompleteTween(r) : detail::KillTween(r);
        return true;
    });
}

void CompleteAll() {
    KillAll(true);
}

// A tween that an earlier callback of the same walk has already ended is skipped and not counted.
int Kill(const Object* target, bool complete) {
    return detail::ForEachPlaying([&](TweenRecord& r) {
        if (!detail::Matches(r, target)) {
            return false;
        }
        complete ? detail::CompleteTween(r) : detail::KillTween(r);
        return true;
    });
}

int Complete(const Object* target) {
    return Kill(target, true);
}

// A tween waiting out its delay counts too, as it is Playing from creation.
bool IsTweening(const Object* target) {
    for (uint32_t slot : M().active) {
        if (detail::Matches(detail::At(slot), target)) {
            return true;
        }
    }
    return false;
}

}  // namespace tween

}  // namespace engine
