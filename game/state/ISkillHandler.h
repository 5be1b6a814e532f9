#pragma once

#include "game/data/CartSkill.h"

/// Base of the cart-skill effect handlers: bound to a skill's record before every activation.
/// `Activate` applies one level's change when the skill is picked, `AllActivate` the change of all
/// its levels when the day's stats are rebuilt.
// The amount calculations and the 45 handlers are filled in with the skills.
class ISkillHandler {
public:
    virtual ~ISkillHandler() = default;

    virtual void AllActivate() = 0;
    virtual void Activate() = 0;

    void SetSkill(const CartSkill& _data) { data = _data; }

    CartSkill data;
};
