#include "app/sim/Policy.h"

namespace {

// The careful player's order of cart skills (labels): a longer day and more gold per order first,
// then calmer guests and more of them, then the grill's chances; skills with a drawback and the
// special buttons (which this player does not press) last, and the two that do nothing never
// before anything else.
const std::vector<int> kCarefulSkills = {
    30, 29, 8,  28, 39, 38, 37, 36, 44, 18, 20, 6, 2,  32, 10, 14, 16, 12, 22, 4,  0,  31, 33,
    9,  13, 19, 21, 7,  3,  5,  11, 15, 17, 23, 1, 24, 25, 26, 27, 40, 41, 42, 43, 34, 35,
};

Policy Careful() {
    Policy p;
    p.name = "careful";
    p.reactionTime = 0.4f;
    p.errorRate = 0.02f;
    p.tapInterval = 0.25f;
    p.takeOffFrom = 3;
    p.heatLow = 0.55f;
    p.heatHigh = 0.8f;
    p.servesFirst = true;
    p.skillPreference = kCarefulSkills;
    return p;
}

Policy Hasty() {
    Policy p;
    p.name = "hasty";
    p.reactionTime = 0.25f;
    p.errorRate = 0.08f;
    p.tapInterval = 0.12f;
    p.takeOffFrom = 2;
    p.heatLow = 0.7f;
    p.heatHigh = 0.95f;
    p.servesFirst = false;
    return p;
}

}  // namespace

std::optional<Policy> Policy::Named(const std::string& name) {
    if (name == "careful") {
        return Careful();
    }
    if (name == "hasty") {
        return Hasty();
    }
    return std::nullopt;
}

std::vector<std::string> Policy::Names() {
    return {"careful", "hasty"};
}
