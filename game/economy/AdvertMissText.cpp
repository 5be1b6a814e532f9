/*
 * Turns the reason an advert paid nothing into localised words, a full sentence for the banner and
 * a short label for the box, with the cooldown's remaining time worked into the sentence when it
 * is known.
 */
#include "game/economy/AdvertMissText.h"

#include <cmath>

#include "engine/text/NetFormat.h"
#include "game/present/lang/Strings.h"

namespace {

/// "2분 5초", "40초", "3분": the whole seconds, rounded up so that the moment named has passed.
std::string Later(float seconds) {
    // 124.2 seconds round up to 125, which reads as 2 minutes 5 seconds; 59.5 round up to 60,
    // which reads as 1 minute with no seconds part.
    const long long whole = static_cast<long long>(std::ceil(seconds));
    const long long minutes = whole / 60;
    const long long rest = whole % 60;
    if (minutes == 0) {
        return TrF("time.seconds", rest);
    }
    return rest == 0 ? TrF("time.minutes", minutes) : TrF("time.minutes_seconds", minutes, rest);
}

}  // namespace

std::string AdvertMissText(ADManager::Miss why, float secondsLeft) {
    using Miss = ADManager::Miss;
    switch (why) {
        case Miss::Closed:
            return Tr("shop.advert_miss.closed");
        case Miss::NoFill:
            return Tr("shop.advert_miss.no_fill");
        case Miss::Offline:
            return Tr("shop.advert_miss.offline");
        case Miss::Cooldown:
            if (secondsLeft > 0) {
                return TrF("shop.advert_miss.cooldown_in", Later(secondsLeft));
            }
            return Tr("shop.advert_miss.cooldown");
        case Miss::Limit:
            return Tr("shop.advert_miss.limit");
        // Leaves the switch for the general text after it, which also serves a value outside the
        // enum.
        case Miss::Failed:
            break;
    }
    return Tr("shop.advert_miss.failed");
}

std::string AdvertMissLabel(ADManager::Miss why) {
    using Miss = ADManager::Miss;
    switch (why) {
        case Miss::Closed:
            // An empty label: a player who closed the advert knows why, and Shop_ADBox returns
            // before it asks for one.
            return {};
        case Miss::NoFill:
            return Tr("shop.advert_label.no_fill");
        case Miss::Offline:
            return Tr("shop.advert_label.offline");
        case Miss::Cooldown:
            return Tr("shop.advert_label.cooldown");
        case Miss::Limit:
            return Tr("shop.advert_label.limit");
        case Miss::Failed:
            break;
    }
    return Tr("shop.advert_label.failed");
}
