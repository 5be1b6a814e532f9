#pragma once

#include <vector>

class GuestController;

/// Guest arrivals, the waiting line and the selected guest.
// Filled in with guest arrivals.
class GuestManager {
public:
    void Init() {}
    void OnUpdate() {}
    void WaitOrVisit() {}

    int GetActiveGuestCount() const { return static_cast<int>(activeGuest.size()); }
    int GetFrontGuestCount() const { return static_cast<int>(frontGuests.size()); }

    std::vector<GuestController*> activeGuest;
    std::vector<GuestController*> frontGuests;
    float visitTime = 0;
    int targetIndex = 0;
    std::vector<int> recentGuests;
};
