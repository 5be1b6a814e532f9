// The shelf operations of GameManager: they live with the grill whose pastries they hold.

#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/cooking/BurnCreator.h"
#include "game/cooking/ShelfCarpcake.h"
#include "game/cooking/ShelfCarpcake_Outline.h"
#include "game/present/ResourceManager.h"
#include "game/state/GameManager.h"
#include "game/state/HudLinks.h"
#include "game/state/Managers.h"

namespace {

// With no HUD linked the number is dropped; the bag itself does not depend on it.
void RefreshCount(int count) {
    if (HudLinks::refreshCountUI) {
        HudLinks::refreshCountUI(count);
    }
}

// An unset link and a link that returns null look the same to the callers: no shelf.
engine::RectTransform* Shelf(const std::function<engine::RectTransform*()>& place) {
    return place ? place() : nullptr;
}

engine::GameObject* MakeOnShelf(const char* path, engine::RectTransform* shelf) {
    engine::GameObject* item = Managers::Resource().Instantiate(path, shelf);
    if (item) {
        // Place and scale are set outright, so nothing carries over from the template or an
        // earlier use.
        item->transform()->SetLocalPosition({0, 0, 0});
        item->transform()->SetLocalScale({1, 1, 1});
    }
    return item;
}

}  // namespace

// Only sends pastries flying: the bag and its count do not change here. A count of zero or less
// sends none.
void GameManager::InputCreate(BurnManager::BurnState s, int count) {
    BurnCreator* creator = Managers::Burn().creator;
    if (!creator) {
        engine::log::Error("GameManager.InputCreate: no pastry source (BurnCreator); the pastries are lost");
        return;
    }
    for (int i = 0; i < count; ++i) {
        creator->Create(s);
    }
}

// Puts one pastry on the shelf at once, without a flight. If the shelf or the item is missing, the
// bag and the shown count stay as they were.
void GameManager::InputCreate(BurnManager::BurnState s) {
    engine::RectTransform* shelf = Shelf(HudLinks::burnShelf);
    if (!shelf) {
        engine::log::Error("GameManager.InputCreate: the screen has no BurnShelf");
        return;
    }
    engine::GameObject* item = MakeOnShelf("UI/SubItem/ShelfCarpcake", shelf);
    if (!item) {
        return;
    }
    ShelfCarpcake* pastry = item->GetOrAddComponent<ShelfCarpcake>();
    pastry->Rendering(s);
    // The bag keeps the component, not the state, so pricing asks the pastry itself later.
    burnBag.push_back(pastry);
    RefreshCount(static_cast<int>(burnBag.size()));
}

// Sells the oldest pastries first, as InputCreate adds at the back and this takes from the front.
// With 3 on the shelf and 5 asked, it logs, sells 3 and returns the price of those 3.
int GameManager::OutputBag(int count) {
    if (count > static_cast<int>(burnBag.size())) {
        engine::log::Error("GameManager.OutputBag: " + std::to_string(count) + " asked, " +
                           std::to_string(burnBag.size()) + " on the shelf");
        count = static_cast<int>(burnBag.size());
    }
    const BurnManager& grades = Managers::Burn();
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        ShelfCarpcake* pastry = burnBag.front();
        burnBag.pop_front();
        // Priced before the destroy, because the state lives in the pastry that goes.
        sum += grades.CountingGold(pastry->GetBurnState());
        Managers::Resource().Destroy(pastry->gameObject());
    }
    RefreshCount(static_cast<int>(burnBag.size()));
    return sum;
}

engine::GameObject* GameManager::InputCreatOutline(int index) {
    engine::RectTransform* outlines = Shelf(HudLinks::outlineShelf);
    if (!outlines) {
        engine::log::Error("GameManager.InputCreatOutline: the screen has no OutlineShelf");
        return nullptr;
    }
    engine::GameObject* marker = MakeOnShelf("UI/SubItem/ShelfCarpcake_Outline", outlines);
    if (!marker) {
        return nullptr;
    }
    BurnManager::BurnState s = BurnManager::BurnState::GOOD;
    engine::RectTransform* shelf = Shelf(HudLinks::burnShelf);
    // `index` counts from 1, and both the bag and the shelf's children must reach it before
    // GetChild is called. With 2 pastries, index 2 reads child 1, while index 3 keeps GOOD.
    if (shelf && index >= 1 && static_cast<int>(burnBag.size()) >= index && shelf->childCount() >= index) {
        if (auto* pastry = shelf->GetChild(index - 1)->gameObject()->GetComponent<ShelfCarpcake>()) {
            s = pastry->GetBurnState();
        }
    }
    marker->GetOrAddComponent<ShelfCarpcake_Outline>()->Rendering(s);
    return marker;
}

int GameManager::GetCleanerTargetCount() const {
    int n = 0;
    for (const ShelfCarpcake* pastry : burnBag) {
        n += pastry->CheckCleanerTarget() ? 1 : 0;
    }
    return n;
}
