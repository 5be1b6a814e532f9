#pragma once

#include <vector>

#include "game/guests/GuestCalls.h"
#include "game/state/Bound.h"

class GuestController;

/// Guest arrivals, the waiting line and the selected guest. It fills free order-zone slots with
/// guests drawn from the twelve kinds and keeps the waiting counter of the roof; the guests
/// themselves order, wait, pay and leave on their own (GuestController).
class GuestManager {
public:
    static constexpr int kGuestKinds = 12;
    /// Kinds drawn lately that may not come back yet.
    static constexpr int kRecentKinds = 6;

    /// The effects the guests ask for; the root binds them.
    Bound<GuestEffects> effects{"GuestEffects"};

    /// Binds the slots of the screen on show ("Layers/GuestLayers" under its base area: every
    /// child but the last is a slot) and empties the order zone. Without the layout the game goes
    /// back to the loading scene.
    void Init();
    /// The per-frame step of an open day: the Enter key, the arrival clock and a waiting guest
    /// stepping up.
    void OnUpdate();
    /// Enter, for a keyboard: the chosen guest's give button, or with nobody chosen a finger on the
    /// first guest waiting at the counter (key_press), so it does what those touches do.
    void ReadKeys();
    /// One arrival: a free slot takes a new guest, otherwise the guest joins the line while it has
    /// room; the clock starts again either way.
    void WaitOrVisit();

    /// Makes `target` the only selected guest and dims the others (restores them when none is
    /// selected any more). Called after `target` toggled its own selection.
    void SetActiveGuest(GuestController* target);
    /// Every guest at the order zone back to full opacity.
    void SetActiveGuest();
    /// True when no guest at the order zone is selected.
    bool GetSelectActiveGuest() const;
    void RefreshGuestCountUI() const;

    int GetActiveGuestCount() const { return static_cast<int>(activeGuest.size()); }
    int GetFrontGuestCount() const { return static_cast<int>(frontGuests.size()); }

    /// A slot going away (scene change) leaves the order zone and the slot list.
    void Forget(const GuestController* guest);

    /// Guests at the order zone, in the order they came; a guest leaves it when it starts leaving.
    std::vector<GuestController*> activeGuest;
    /// The order-zone slots, in the layout's child order.
    std::vector<GuestController*> frontGuests;
    /// Seconds since the last arrival tick; kept from one day to the next.
    float visitTime = 0;
    /// The free slot found by the last successful CheckVisit.
    int targetIndex = 0;
    /// The kinds drawn most recently, oldest first.
    std::vector<int> recentGuests;

private:
    void Visit();
    bool CheckVisit();
    /// A kind that is neither among the recent ones nor at the order zone, uniformly; -1 (logged)
    /// when there is none, which only a layout with too many slots can cause.
    int RandomGuest();
    bool CheckRecentGuest(int _index) const;
    void AddRecentGuest(int _guest);
};
