#pragma once

#include "game/data/Labels.h"
#include "game/state/Define.h"
#include "game/state/ISkillHandler.h"

// The cart skills that do more than move a day stat: the special buttons of the grill, the open-time
// stickers, the gold pockets and the two that do nothing.

namespace Tolvan::Method::CartSkill {

using SpecialButton = Define::SpecialButton;

/// Shows one of the grill's special buttons; a god skill also puts its own icon on it. The button
/// reads the skill levels when pressed, so showing it again on a rebuild is harmless.
class SpecialButtonSkill : public ISkillHandler {
public:
    SpecialButtonSkill(SpecialButton _button, bool _withIcon) : button(_button), withIcon(_withIcon) {}

    void Activate() override;
    void AllActivate() override { Activate(); }

private:
    SpecialButton button;
    bool withIcon;
};

/// The handler class of one special-button skill, named after it below.
template <SpecialButton B, bool WithIcon>
class SpecialButtonSkillOf final : public SpecialButtonSkill {
public:
    SpecialButtonSkillOf() : SpecialButtonSkill(B, WithIcon) {}
};

using GodOfDough = SpecialButtonSkillOf<SpecialButton::Dough, true>;
using GodOfTopping = SpecialButtonSkillOf<SpecialButton::Topping, true>;
using GodOfFlippers = SpecialButtonSkillOf<SpecialButton::Pan, true>;
using LordOfDough = SpecialButtonSkillOf<SpecialButton::Dough, false>;
using LordOfTopping = SpecialButtonSkillOf<SpecialButton::Topping, false>;
using LordOfFlippers = SpecialButtonSkillOf<SpecialButton::Pan, false>;

/// One-time: P seconds of open time when picked; already part of the stored day afterwards.
class KittenSticker final : public ISkillHandler {
public:
    void Activate() override;
    void AllActivate() override {}
};

/// P seconds of open time when picked (one-time), paid for by M seconds less per served order
/// (lasting, rebuilt for every level).
class PuppySticker final : public ISkillHandler {
public:
    void Activate() override;
    void AllActivate() override;
};

/// P seconds less lost per failed order (lasting), paid for by M seconds of open time when picked
/// (one-time).
class ColoringBook final : public ISkillHandler {
public:
    void Activate() override;
    void AllActivate() override;
};

/// A skill that only gains levels.
class NoEffectSkill : public ISkillHandler {
public:
    void Activate() override {}
    void AllActivate() override {}
};
class Wig final : public NoEffectSkill {};
class Bald final : public NoEffectSkill {};

/// One-time: int(P) gold into the day's takings when picked, with the gold counter's flourish.
class BurngoldPocket : public ISkillHandler {
public:
    void Activate() override;
    void AllActivate() override {}
};
class BurngoldPocket_S final : public BurngoldPocket {};
class BurngoldPocket_M final : public BurngoldPocket {};
class BurngoldPocket_L final : public BurngoldPocket {};
class BurngoldPocket_XL final : public BurngoldPocket {};

}  // namespace Tolvan::Method::CartSkill
