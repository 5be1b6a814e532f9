/*
 * Tells the engine's component registry how to make each game component from its type name and,
 * where a row has one, how to read its settings from the template's JSON. RegisterGameComponents
 * walks the table, so a new component needs a row there and no change to the function.
 */
#include "game/ui/GameComponents.h"

#include <nlohmann/json.hpp>

#include "game/backend/NetworkManager.h"
#include "game/core/Managers.h"
#include "game/core/Poolable.h"
#include "game/core/RoutineRunner.h"
#include "game/ui/LoadingScene.h"
#include "game/ui/Popup_Account.h"
#include "game/ui/Popup_Internet.h"
#include "game/ui/Popup_RequestTip.h"
#include "game/ui/Popup_RequestVersion.h"
#include "game/ui/Popup_Update.h"
#include "game/ui/Scene_LoadingTitle.h"

namespace {

// A template without checkURL leaves the member as it was; a value that is not a string makes get
// throw.
void ReadNetworkManager(NetworkManager& c, const nlohmann::json& j, engine::TemplateContext&) {
    if (j.contains("checkURL")) {
        c.checkURL = j.at("checkURL").get<std::string>();
    }
}

// Every game component that a template may carry, one row each. A view that has settings on its
// template adds a reader: Entry<Popup_Receipt, &ReadPopupReceipt>("Popup_Receipt").
const GameComponentEntry kGameComponents[] = {
    Entry<Poolable>("Poolable"),
    Entry<RoutineRunner>("RoutineRunner"),
    Entry<Managers>("Managers"),
    Entry<NetworkManager, &ReadNetworkManager>("NetworkManager"),
    Entry<LoadingScene>("LoadingScene"),
    Entry<Scene_LoadingTitle>("Scene_LoadingTitle"),
    Entry<Popup_Account>("Popup_Account"),
    Entry<Popup_Internet>("Popup_Internet"),
    Entry<Popup_Update>("Popup_Update"),
    Entry<Popup_RequestVersion>("Popup_RequestVersion"),
    Entry<Popup_RequestTip>("Popup_RequestTip"),
};

}  // namespace

void RegisterGameComponents() {
    for (const GameComponentEntry& row : kGameComponents) {
        // Declared inside the loop so that each row starts with an empty reader, and a row without
        // one registers it empty.
        engine::ComponentRegistry::Reader read;
        if (row.read) {
            read = row.read;
        }
        engine::ComponentRegistry::Register(row.typeName, row.make, std::move(read));
    }
}
