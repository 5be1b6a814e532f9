#pragma once

#include "game/data/CartSkill.h"

/// Base of the cart-skill effect handlers: bound to a skill's record before every activation.
/// `Activate` applies one level's change when the skill is picked, `AllActivate` the change of all
/// its levels when the day's stats are rebuilt. The amounts below are the record's powers as
/// stored; each handler decides the sign.
class ISkillHandler {
public:
    virtual ~ISkillHandler() = default;

    virtual void AllActivate() = 0;
    virtual void Activate() = 0;

    void SetSkill(const CartSkill& _data) { data = _data; }

    /// One level's amount: `plusPower` for the benefit, else `minusPower`.
    float CalculateFloater(bool _isIncrease) const;
    /// `CalculateFloater` truncated toward zero.
    int CalculateInteger(bool _isIncrease) const;
    /// The power times the skill's level today (`SaveData.selectSkillDict`; 0 without a day).
    float AllCalculateFloater(bool _isIncrease) const;
    /// `AllCalculateFloater` truncated toward zero (after the multiplication).
    int AllCalculateInteger(bool _isIncrease) const;

    CartSkill data;

private:
    float Power(bool _isIncrease) const { return _isIncrease ? data.plusPower : data.minusPower; }
};
