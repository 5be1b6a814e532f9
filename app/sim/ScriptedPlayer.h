#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/sim/Finger.h"
#include "app/sim/Policy.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}  // namespace engine

class GuestController;
class PenController;

/// A player who plays the real game through its screen: it looks at what the screen shows (the
/// pans' pastries, the heat gauge, the guests, the popups) and answers with touches of its one
/// finger at screen positions, with the policy's reaction time, touch rate and slips. It never calls
/// the game's operations itself.
class ScriptedPlayer {
public:
    ScriptedPlayer(Policy policy, uint32_t seed);

    /// Before a frame: the finger's next event, then, when it is free, the next decision.
    void BeforeFrame();
    /// After a frame: what changed on screen (the moments the player notices).
    void AfterFrame();

    /// Leaving the day: forget the pans and guests of the screen that goes.
    void ForgetScreen();

    const Policy& policy() const { return policy_; }
    int taps() const { return finger_.taps(); }
    int slips() const { return slips_; }
    /// Touches aimed at the fire button.
    int firePresses() const { return firePresses_; }

    /// Whether the player is waiting in the lobby for the fire gas a day costs.
    bool waitingForGas() const { return waitingForGas_; }

    /// Lobby decisions the simulator lets the player take: start the next day when told.
    void AllowDayStart(bool allow) { allowDayStart_ = allow; }
    /// The evening: the player goes into the repair shop and buys by the policy's rule until nothing
    /// more is due; `shopping()` turns false once it has left the shop again.
    void GoShopping() { shopping_ = true; }
    bool shopping() const { return shopping_; }

private:
    struct PanSeen {
        int state = -1;        // the bake state last seen, -1 for an empty pan
        bool topping = false;  // the topping waits to be flipped
        double readyAt = 0;    // when the player has noticed the last change
    };

    double Now() const;
    bool FingerFree() const;
    /// A touch on the object's centre, slipping by the policy's error rate.
    void TapObject(const engine::GameObject& object);
    void TapSquarely(const engine::GameObject& object);
    void TapNamed(const char* name);
    void TapAt(engine::Vector2 point, engine::Vector2 size);

    bool ActLoading();
    bool ActLobby();
    bool ActDay();
    bool ActGrill();
    bool ActReceipt();
    bool ActSelect();
    /// One step of the evening in the repair shop: open it, pick and buy, or leave it.
    bool ActRepair();
    /// Serving: finishes a selected guest's hand-over, and (when `mayStart`) selects the guest
    /// whose patience is furthest gone among those the shelf can serve whole.
    bool ActServe(bool mayStart);
    void TouchGuest(const GuestController& guest);

    /// Whether the target is on screen; when it is not, a touch on the view button that scrolls
    /// towards it goes out instead.
    bool Reach(const engine::GameObject& target);
    bool ReachPoint(engine::Vector2 canvasPoint);
    /// A touch on the target, or first on the view button that brings it on screen.
    void TouchInView(const engine::GameObject& target);

    Policy policy_;
    std::mt19937 random_;
    Finger finger_;
    double nextTouchAt_ = 0;
    int slips_ = 0;
    std::vector<PanSeen> pans_;
    struct GuestSeen {
        bool waiting = false;  // at the counter and touchable
        double readyAt = 0;    // when the player has noticed it
    };
    std::vector<GuestSeen> guests_;
    int served_ = 0;
    bool heating_ = false;
    int firePresses_ = 0;
    int notesDrags_ = 0;
    bool waitingForGas_ = false;
    bool allowDayStart_ = true;
    bool shopping_ = false;
    /// When the player has taken in the open (and unlocked) repair shop, or -1.
    double repairSeenAt_ = -1;
    bool repairVisited_ = false;
    int skillsPicked_ = 0;
    /// The box tapped in the level-up popup, waiting for its pick button.
    const void* chosenBox_ = nullptr;

public:
    int skillsPicked() const { return skillsPicked_; }
};
