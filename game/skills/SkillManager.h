#pragma once

#include <map>
#include <memory>

#include "game/data/CartSkill.h"
#include "game/data/TitleSkill.h"
#include "game/skills/WeightedRandomPicker.h"
#include "game/state/ISkillHandler.h"

/// The cart-skill handlers and the weighted tables that level-ups and the repair shop draw from.
/// Both tables hold pointers to the records of `DataManager`, so the same record is the same item;
/// they are created once and kept for the whole run.
class SkillManager {
public:
    /// The two kinds of cart skill: a lasting effect rebuilt with the day's stats, or a one-time
    /// effect that went into the stored day when it was picked.
    enum SkillType { infinity = 0, oneCycle = 1 };

    /// The lobby (and the tutorial): the title table gains every title skill below its maximum.
    void Lobby_Init();
    /// The game screen, before the guests and `GameManager.Init`: the god skills are granted, the
    /// handlers are made anew and the cart table is topped up.
    void Init();

    /// Adds every cart skill that is not in the table and is below its maximum level today.
    void RefreshSkillTable();
    /// Adds every title skill that is not in the table and is below its maximum repair level.
    void RefreshTitleTable();

    void SetTargetIndex(int _index) { targetIndex = _index; }
    /// A new handler for a cart-skill label; none outside 0 … 44.
    std::unique_ptr<ISkillHandler> GetSkillHandler(int _index) const;

    /// How many boxes a level-up can fill: the skills in the cart table that a draw can land on
    /// (a weight above 0).
    int GetOfferableCount() const;

    /// One handler per cart-skill label, reused for every pick of the day.
    std::map<int, std::unique_ptr<ISkillHandler>> skillHandlerDict;
    WeightedRandomPicker<const CartSkill*> skillTable;
    WeightedRandomPicker<const TitleSkill*> titleTable;
    int targetIndex = 0;

private:
    void GrantGodSkills();
    void SetHandler();
};
