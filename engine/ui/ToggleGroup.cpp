/*
 * Keeps raw pointers to the registered toggles and enforces the rule by calling back into them.
 * Switching one off re-enters the group through Toggle::Set, which asks AnyTogglesOn() before it
 * lets the toggle go off.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace engine {

void ToggleGroup::RegisterToggle(Toggle* t) {
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) {
        toggles_.push_back(t);
    }
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    std::erase(toggles_, t);
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool sendCallback) {
    // Copy: a listener may register or unregister toggles.
    std::vector<Toggle*> others = toggles_;
    for (Toggle* t : others) {
        if (t == on || !t->IsAlive()) {
            continue;
        }
        if (sendCallback) {
            t->SetIsOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return ActiveToggle() != nullptr;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : toggles_) {
        if (t->IsAlive() && t->isOn()) {
            return t;
        }
    }
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff_;
    // Raised during the loop, because otherwise the last toggle to go off would find none on and
    // set itself back to true in Toggle::Set.
    allowSwitchOff_ = true;
    std::vector<Toggle*> all = toggles_;
    for (Toggle* t : all) {
        if (sendCallback) {
            t->SetIsOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
    allowSwitchOff_ = old;
}

}  // namespace engine
