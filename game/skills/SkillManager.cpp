/*
 * Prepares what the day's skills work with: one handler per cart-skill label and the weighted
 * tables that draws are made from. Levels are read from the saves, the day's for cart skills and
 * the lasting record's for title skills, and a skill enters a table only below its maximum.
 * Refreshing only adds, so a skill already in a table stays there with its weight, whatever its
 * level has become.
 */
#include "game/skills/SkillManager.h"

#include "engine/log/Log.h"
#include "game/data/DataManager.h"
#include "game/skills/cart/CartSkillCatalogue.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace {

// A skill with no entry counts as level 0; the lookup adds none to the map.
int LevelIn(const std::map<int, int>& levels, int index) {
    auto it = levels.find(index);
    return it == levels.end() ? 0 : it->second;
}

}  // namespace

void SkillManager::Lobby_Init() {
    RefreshTitleTable();
}

// The grant comes before the refresh because both go by `selectSkillDict`: a level granted here
// already counts against `maxLevel`.
void SkillManager::Init() {
    GrantGodSkills();
    SetHandler();
    RefreshSkillTable();
}

// The god skills come with the stall for free. They are granted only while they are still at level
// 0, so starting or resuming the same day again never stacks their effects (a higher heat floor,
// more pans per press).
void SkillManager::GrantGodSkills() {
    SaveData* day = Managers::Game().SaveData();
    if (!day) {
        return;
    }
    for (InGame_CartSkillLabel god :
         {InGame_CartSkillLabel::GodOfDough, InGame_CartSkillLabel::GodOfTopping,
          InGame_CartSkillLabel::GodOfFlippers, InGame_CartSkillLabel::GodOfFire}) {
        const int index = static_cast<int>(god);
        if (LevelIn(day->selectSkillDict, index) == 0) {
            day->UpperSkillCount(index);
        }
    }
}

// Clearing destroys the earlier handlers, so a raw pointer to one must not be kept across this
// call. A label `GetSkillHandler` does not know still gets an entry, holding null.
void SkillManager::SetHandler() {
    skillHandlerDict.clear();
    const int count = static_cast<int>(Managers::Data().InGame_CartSkillData().size());
    for (int label = 0; label < count; ++label) {
        skillHandlerDict[label] = GetSkillHandler(label);
    }
}

void SkillManager::RefreshSkillTable() {
    const SaveData* day = Managers::Game().SaveData();
    if (!day) {
        return;
    }
    // `record` must stay a reference, since the table keeps its address.
    for (const auto& [label, record] : Managers::Data().InGame_CartSkillData()) {
        // The table is asked first because `Add` throws on an item it already holds. With a
        // maximum of 3, level 2 is added and level 3 is not.
        if (!skillTable.CheckSkillTable(&record) &&
            LevelIn(day->selectSkillDict, record.index) < record.maxLevel) {
            skillTable.Add(&record, record.weight);
        }
    }
}

void SkillManager::RefreshTitleTable() {
    const GameData* record = Managers::Game().GameData();
    if (!record) {
        return;
    }
    for (const auto& [label, skill] : Managers::Data().Title_SkillData()) {
        if (!titleTable.CheckSkillTable(&skill) &&
            LevelIn(record->repairSkillDict, skill.index) < skill.maxLevel) {
            titleTable.Add(&skill, skill.weight);
        }
    }
}

std::unique_ptr<ISkillHandler> SkillManager::GetSkillHandler(int _index) const {
    return Tolvan::Method::CartSkill::MakeHandler(_index);
}

// Weights 5, 0 and 3 give 2, since a draw never lands on a weight of 0.
int SkillManager::GetOfferableCount() const {
    int n = 0;
    for (const auto& [skill, weight] : skillTable.GetItemDictReadonly()) {
        if (weight > 0) {
            ++n;
        }
    }
    return n;
}
