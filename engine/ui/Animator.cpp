/*
 * Moves an animation clock over the states of a shared controller and turns its reading into a
 * sprite, a transform and an alpha. State changes go through Enter, which sets `state_` and
 * `time_` together and calls Apply at once; the state comes from PickState or, in Play, from a
 * name. Each Update then moves `time_` through Advance, which applies it again, and
 * AskForNextChange works out when another frame is worth drawing. The parameters are this
 * animator's own copy, so setting one leaves other users of the same controller alone.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FrameDemand.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {

// Interpolates one field at time `t`, looking only at keys that carry it (`get` answers null for
// the others). Before the first such key or after the last, that key's value holds. Keys at 0 s
// and 2 s with values 10 and 20 give f = 0.25 and 12.5 at t = 0.5. False means no key has the
// field, and `out` is untouched.
template <class T, class Get>
bool Sample(const std::vector<TransformKey>& keys, float t, Get get, T& out) {
    const TransformKey* before = nullptr;
    const TransformKey* after = nullptr;
    for (const TransformKey& k : keys) {
        if (!get(k)) {
            continue;
        }
        if (k.time <= t) {
            before = &k;
        } else {
            after = &k;
            // Stopping at the first later key is right only because the keys are sorted by time.
            break;
        }
    }
    if (!before && !after) {
        return false;
    }
    if (!before || !after) {
        out = *get(before ? *before : *after);
        return true;
    }
    float span = after->time - before->time;
    float f = span > 0 ? (t - before->time) / span : 1;
    out = *get(*before) + (*get(*after) - *get(*before)) * f;
    return true;
}

}  // namespace

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    parameters_.clear();
    if (!controller_) {
        return;
    }
    parameters_ = controller_->parameters;
    Enter(PickState(), 0);
}

// The first match in list order wins, so a state with stricter conditions must stand before a
// looser one that would also hold.
int Animator::PickState() const {
    if (!controller_) {
        return 0;
    }
    const auto& states = controller_->states;
    for (size_t i = 0; i < states.size(); ++i) {
        const auto& when = states[i].when;
        // An empty condition list would count as all true and hide every state after it.
        if (when.empty()) {
            continue;
        }
        bool all = true;
        for (const auto& [name, value] : when) {
            // A parameter that does not exist reads as 0, so a condition asking for 0 holds for
            // it.
            if (GetInteger(name) != value) {
                all = false;
                break;
            }
        }
        if (all) {
            return static_cast<int>(i);
        }
    }
    return controller_->defaultState;
}

void Animator::SetInteger(std::string_view name, int value) {
    bool found = false;
    for (auto& [n, v] : parameters_) {
        if (n == name) {
            v = value;
            found = true;
        }
    }
    if (!found) {
        if (controller_) {
            log::Warning("Animator on " + this->name() + ": parameter '" + std::string(name) +
                         "' does not exist");
        }
        return;
    }
    // The pick runs even when the value did not change, so a state entered through Play is left
    // here unless the parameters pick it too. Comparing first keeps a running clip from starting
    // over.
    int picked = PickState();
    if (picked != state_) {
        Enter(picked, 0);
    }
}

int Animator::GetInteger(std::string_view name) const {
    for (const auto& [n, v] : parameters_) {
        if (n == name) {
            return v;
        }
    }
    return 0;
}

void Animator::Play(std::string_view stateName, int, float normalizedTime) {
    if (!controller_) {
        return;
    }
    int s = controller_->FindState(stateName);
    if (s < 0) {
        log::Warning("Animator on " + name() + ": no state '" + std::string(stateName) + "'");
        return;
    }
    Enter(s, normalizedTime);
}

// `normalizedTime` counts passes: 1.5 in a 2 s clip sets `time_` to 3 s, which a loop shows as 1
// s. An index out of range changes nothing.
void Animator::Enter(int state, float normalizedTime) {
    if (!controller_ || state < 0 || state >= static_cast<int>(controller_->states.size())) {
        return;
    }
    state_ = state;
    time_ = normalizedTime * controller_->states[static_cast<size_t>(state)].clip.length();
    Apply();
}

Animator::StateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    StateInfo info;
    if (!controller_) {
        return info;
    }
    const auto& s = controller_->states[static_cast<size_t>(state_)];
    info.name = s.name;
    info.length = s.clip.length();
    info.loop = s.clip.loop;
    // `time_` is not wrapped, so 3 s into a 2 s clip reads 1.5. A clip without length reports 1,
    // as if already played through.
    info.normalizedTime = info.length > 0 ? time_ / info.length : 1;
    return info;
}

void Animator::Advance(float seconds) {
    if (!controller_) {
        return;
    }
    time_ += seconds * speed_ * controller_->states[static_cast<size_t>(state_)].speed;
    Apply();
}

void Animator::OnEnable() {
    if (controller_) {
        Enter(PickState(), 0);
    }
}

void Animator::Update() {
    // Advance comes first, because the next request is measured from the new `time_`.
    Advance(updateMode_ == UpdateMode::Normal ? Time::deltaTime() : Time::unscaledDeltaTime());
    AskForNextChange();
}

void Animator::AskForNextChange() const {
    if (!controller_) {
        return;
    }
    const auto& state = controller_->states[static_cast<size_t>(state_)];
    const AnimationClip& clip = state.clip;
    // State seconds that pass per second of real time; below, dividing by it turns clip time into
    // waiting time.
    const float rate = speed_ * state.speed * (updateMode_ == UpdateMode::Normal ? Time::timeScale() : 1.f);
    if (rate == 0) {
        return;  // frozen until a speed or the time scale changes, in a frame of its own
    }
    // The calculation at the end looks for the next later frame, which does not fit time running
    // backwards.
    if (rate < 0) {
        FrameDemand::Continuous();
        return;
    }
    const float length = clip.length();
    if (!clip.loop && time_ >= length) {
        return;  // ended on its last picture
    }
    if (!clip.keys.empty()) {
        // Keys move it between pictures: every frame, or at the ambient rate for an endless loop.
        if (clip.loop) {
            FrameDemand::AtRate(FrameDemand::kAmbientFrameRate);
        } else {
            FrameDemand::Continuous();
        }
        return;
    }
    if (clip.frames.size() < 2 || clip.fps <= 0) {
        return;
    }
    const float t = clip.loop && length > 0 ? std::fmod(std::max(0.f, time_), length) : std::max(0.f, time_);
    // The start of the next sprite frame. At 12 fps with t = 0.1, floor(1.2) + 1 = 2 gives 2 / 12
    // = 0.167 s; the 0.067 s left take 0.033 s at rate 2.
    const float next = (std::floor(t * clip.fps) + 1) / clip.fps;
    FrameDemand::After((next - t) / rate);
}

void Animator::Apply() {
    if (!controller_ || !gameObject()) {
        return;
    }
    const AnimationClip& clip = controller_->states[static_cast<size_t>(state_)].clip;
    float length = clip.length();
    float t = time_;
    if (length > 0) {
        // At 5 s a 2 s loop shows its 1 s point, while a clip that plays once stays at 2 s.
        // Negative time shows the start.
        t = clip.loop ? std::fmod(std::max(0.f, time_), length) : std::min(std::max(0.f, time_), length);
    }
    Image* image = gameObject()->GetComponent<Image>();
    if (!clip.frames.empty() && image) {
        int n = static_cast<int>(clip.frames.size());
        int frame = static_cast<int>(std::floor(t * clip.fps));
        // A clip that plays once reaches index n at its very end, hence the limit to the last
        // frame. In a loop whose keys outlast its frames, the frames repeat: with 4 frames, index
        // 5 shows frame 1.
        frame = clip.loop ? frame % n : std::min(frame, n - 1);
        image->SetSprite(clip.frames[static_cast<size_t>(std::max(0, frame))]);
    }
    if (clip.keys.empty()) {
        return;
    }
    RectTransform* rt = transform();
    Vector2 v;
    // A field that no key carries is not written, so values set by other code survive.
    if (Sample(
            clip.keys, t, [](const TransformKey& k) { return k.position ? &*k.position : nullptr; }, v)) {
        rt->SetAnchoredPosition(v);
    }
    if (Sample(
            clip.keys, t, [](const TransformKey& k) { return k.scale ? &*k.scale : nullptr; }, v)) {
        rt->SetLocalScale({v.x, v.y, rt->localScale().z});
    }
    float f;
    if (Sample(
            clip.keys, t, [](const TransformKey& k) { return k.rotation ? &*k.rotation : nullptr; }, f)) {
        Vector3 e = rt->localEulerAngles();
        rt->SetLocalEulerAngles({e.x, e.y, f});
    }
    if (image && Sample(
                     clip.keys, t, [](const TransformKey& k) { return k.alpha ? &*k.alpha : nullptr; }, f)) {
        Color c = image->color();
        c.a = f;
        image->SetColor(c);
    }
}

}  // namespace engine
