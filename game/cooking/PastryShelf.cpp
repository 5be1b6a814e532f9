/*
 * Keeps three things in step: the list burnBag, the pastry objects in the shelf row and the count
 * on the roof. Place appends a new pastry to the list and OutputBag takes from the front, so the
 * oldest are sold first; both refresh the count afterwards. Fly only launches pastries and leaves
 * the list alone. The rows and the roof belong to the screen on show, so they are asked for at
 * each use and may be null.
 */
#include "game/cooking/PastryShelf.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/cooking/BurnCreator.h"
#include "game/cooking/ShelfCarpcake.h"
#include "game/cooking/ShelfCarpcake_Outline.h"
#include "game/present/ResourceManager.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

namespace {

engine::GameObject* MakeOnShelf(const char* path, engine::RectTransform* shelf) {
    engine::GameObject* item = Managers::Resource().Instantiate(path, shelf);
    if (item) {
        // The templates are pooled, so a reused object could still carry the position and scale of
        // its last use.
        item->transform()->SetLocalPosition({0, 0, 0});
        item->transform()->SetLocalScale({1, 1, 1});
    }
    return item;
}

}  // namespace

void PastryShelf::RefreshCount() const {
    if (HudRoof* roof = game.calls().roof.OnShow()) {
        // Sends the whole size rather than a difference, so a refresh missed while no roof was
        // showing is made good by the next one.
        roof->RefreshCountUI(static_cast<int>(game.burnBag.size()));
    }
}

engine::RectTransform* PastryShelf::BurnRow() const {
    HudShelves* rows = game.calls().shelves.OnShow();
    return rows ? rows->GetBurnShelf() : nullptr;
}

engine::RectTransform* PastryShelf::OutlineRow() const {
    HudShelves* rows = game.calls().shelves.OnShow();
    return rows ? rows->GetOutlineShelf() : nullptr;
}

void PastryShelf::Fly(BurnManager::BurnState s, int count) {
    BurnCreator* creator = Managers::Burn().creator;
    if (!creator) {
        engine::log::Error("GameManager.InputCreate: no pastry source (BurnCreator); the pastries are lost");
        return;
    }
    for (int i = 0; i < count; ++i) {
        creator->Create(s);
    }
}

void PastryShelf::Place(BurnManager::BurnState s) {
    engine::RectTransform* shelf = BurnRow();
    if (!shelf) {
        engine::log::Error("GameManager.InputCreate: the screen has no BurnShelf");
        return;
    }
    // A missing row or a failed instantiation returns before the list changes, so burnBag gets no
    // entry without an object.
    engine::GameObject* item = MakeOnShelf("UI/SubItem/ShelfCarpcake", shelf);
    if (!item) {
        return;
    }
    ShelfCarpcake* pastry = item->GetOrAddComponent<ShelfCarpcake>();
    pastry->Rendering(s);
    game.burnBag.push_back(pastry);
    RefreshCount();
}

int PastryShelf::OutputBag(int count) {
    engine::RingQueue<ShelfCarpcake*>& burnBag = game.burnBag;
    if (count > static_cast<int>(burnBag.size())) {
        engine::log::Error("GameManager.OutputBag: " + std::to_string(count) + " asked, " +
                           std::to_string(burnBag.size()) + " on the shelf");
        // With 5 asked and 3 on the shelf, 3 are sold and their sum is returned. A count of zero
        // or less sells nothing and returns 0.
        count = static_cast<int>(burnBag.size());
    }
    const BurnManager& grades = Managers::Burn();
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        ShelfCarpcake* pastry = burnBag.front();
        burnBag.pop_front();
        // The price is read before the object is destroyed, and the pointer has already left the
        // list by then.
        sum += grades.CountingGold(pastry->GetBurnState());
        Managers::Resource().Destroy(pastry->gameObject());
    }
    RefreshCount();
    return sum;
}

engine::GameObject* PastryShelf::InputCreatOutline(int index) {
    engine::RectTransform* outlines = OutlineRow();
    if (!outlines) {
        engine::log::Error("GameManager.InputCreatOutline: the screen has no OutlineShelf");
        return nullptr;
    }
    engine::GameObject* marker = MakeOnShelf("UI/SubItem/ShelfCarpcake_Outline", outlines);
    if (!marker) {
        return nullptr;
    }
    BurnManager::BurnState s = BurnManager::BurnState::GOOD;
    engine::RectTransform* shelf = BurnRow();
    // The index counts from 1 and children from 0: with three pastries, index 2 reads child 1 and
    // index 4 keeps GOOD. The child count is tested as well as the list because GetChild reads the
    // row, not the list.
    if (shelf && index >= 1 && static_cast<int>(game.burnBag.size()) >= index &&
        shelf->childCount() >= index) {
        if (auto* pastry = shelf->GetChild(index - 1)->gameObject()->GetComponent<ShelfCarpcake>()) {
            s = pastry->GetBurnState();
        }
    }
    marker->GetOrAddComponent<ShelfCarpcake_Outline>()->Rendering(s);
    return marker;
}

// Lists the states as plain numbers in shelf order, oldest first.
std::vector<int> PastryShelf::States() const {
    std::vector<int> states;
    states.reserve(game.burnBag.size());
    for (const ShelfCarpcake* pastry : game.burnBag) {
        states.push_back(static_cast<int>(pastry->GetBurnState()));
    }
    return states;
}

int PastryShelf::GetCleanerTargetCount() const {
    int n = 0;
    for (const ShelfCarpcake* pastry : game.burnBag) {
        n += pastry->CheckCleanerTarget() ? 1 : 0;
    }
    return n;
}
