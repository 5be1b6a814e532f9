#pragma once

#include <functional>
#include <vector>

#include "engine/routine/Routine.h"
#include "game/state/Define.h"

/// The advert front: one interstitial and five rewarded kinds with their reward handlers.
// Filled in with the advert rewards.
class ADManager {
public:
    /// A reward handler; the routine it returns runs on the root's routine runner.
    using RewardHandler = std::function<engine::Routine()>;

    void Init() {}
    void Play(Define::ADType /*_type*/) {}

    std::vector<RewardHandler> RewardedEvent_Receipt;
    std::vector<RewardHandler> RewardedEvent_Refresh;
    std::vector<RewardHandler> RewardedEvent_Burngold;
    std::vector<RewardHandler> RewardedEvent_Burngem;
    std::vector<RewardHandler> RewardedEvent_Firegas;
};
