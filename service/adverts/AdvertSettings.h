#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace service {

/// How the service serves adverts.
struct AdvertSettings {
    /// The operator's card directory (AdvertCatalog); none: no cards, every load finds no fill.
    std::optional<std::filesystem::path> dir;
    /// Percent of load requests that get a card (0 to 100); the rest answer no fill.
    int fillPercent = 100;
    /// Seconds a rewarded advert must be watched.
    double rewardedSeconds = 5;
    /// Seconds before an interstitial may be skipped.
    double interstitialSkipSeconds = 3;
    size_t maxImageBytes = 512 * 1024;
    /// The most one advert reward may pay of any currency.
    int64_t maxReward = 100'000;
};

}  // namespace service
