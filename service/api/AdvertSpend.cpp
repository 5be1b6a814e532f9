/*
 * Spends an earned advert view, testing its owner before its state, so another player's view id is
 * answered exactly like one that does not exist.
 */
#include "service/api/AdvertSpend.h"

namespace service {

std::optional<Error> SpendEarnedView(Store& store, int64_t playerId, const std::string& viewId) {
    auto view = store.FindAdvertView(viewId);
    if (!view || view->playerId != playerId) {
        return Error{errc::kNotFound, "there is no such advert view"};
    }
    if (view->outcome != "earned" || view->claimed) {
        return Error{errc::kConflict, "this advert view has not earned a reward"};
    }
    store.SetAdvertClaimed(viewId);
    return std::nullopt;
}

}  // namespace service
