#include "app/sim/Policy.h"

namespace {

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
