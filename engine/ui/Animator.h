#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/AnimatorController.h"

namespace engine {

/// Plays an AnimatorController on its object: the current state's clip sets the sprite of the
/// Image on the same object (and the transform keys move, scale, turn and fade it). Time runs in
/// Update on game time (frozen at time scale 0) unless the update mode is UnscaledTime. An integer
/// parameter picks the state: after SetInteger, the first state whose conditions all hold becomes
/// current (from its first frame), unless it already is. Enabling the animator starts the state
/// the parameters pick (or the default one) from its first frame.
class Animator : public Behaviour {
public:
    enum class UpdateMode { Normal, UnscaledTime };

    struct StateInfo {
        std::string_view name;
        /// Passes played so far: 1 after the first full pass (keeps growing for loops).
        float normalizedTime = 0;
        float length = 0;
        bool loop = false;
        bool IsName(std::string_view n) const { return n == name; }
    };

    Animator() { SetUpdateOnDemand(true); }
    const char* TypeName() const override { return "Animator"; }

    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
    /// Takes a controller (null: none, nothing plays); parameters go back to the controller's
    /// start values and the picked or default state starts from its first frame.
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);

    void SetInteger(std::string_view name, int value);
    /// 0 for a parameter the controller does not have.
    int GetInteger(std::string_view name) const;

    /// Switches to a state by name at `normalizedTime` (0: its first frame), even if it is the
    /// current one. Unknown names are logged and ignored. Only layer 0 exists.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
    StateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    float GetCurrentNormalizedTime() const { return GetCurrentAnimatorStateInfo().normalizedTime; }
    /// Index into the controller's states; -1 without a controller.
    int currentState() const { return controller_ ? state_ : -1; }

    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    UpdateMode updateMode() const { return updateMode_; }
    void SetUpdateMode(UpdateMode m) { updateMode_ = m; }

    /// Advances by `seconds` of state time and shows the result (Update does this each frame).
    void Advance(float seconds);

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Enter(int state, float normalizedTime);
    /// Asks the frame loop for the frame that shows the next change: every frame while transform
    /// keys move the object (the ambient rate for a loop), else the moment the next sprite frame
    /// is due.
    void AskForNextChange() const;
    int PickState() const;
    void Apply();

    std::shared_ptr<AnimatorController> controller_;
    std::vector<std::pair<std::string, int>> parameters_;
    int state_ = 0;
    float time_ = 0;  // seconds into the current state, speeds applied
    float speed_ = 1;
    UpdateMode updateMode_ = UpdateMode::Normal;
};

}  // namespace engine
