#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/routine/Routine.h"
#include "game/data/TitleSkill.h"
#include "game/present/UI_Popup.h"

/// The repair shop: permanent title-skill levels, a random one for gold (its price grows with every
/// level bought) or the selected one for gems. The service settles each level; the level is raised
/// only from its answer, while the roulette plays.
class Popup_Repair : public UI_Popup {
public:
    BUNGEO_ENUM(GameObjects, SkillLayer, DescriptionLayer, StatusLayer, on, off)
    BUNGEO_ENUM(Buttons, Btn_Exit, Btn_Upgrade_Gold, Btn_Upgrade_Gem)
    BUNGEO_ENUM(Texts, Text_BurnGold, Text_BurnGem, Text_UpgradePrice_Gold, Text_UpgradePrice_Gem)
    BUNGEO_ENUM(Toggles, Toggle_Skip)
    BUNGEO_ENUM(Images, Img_Toggle)

    const char* TypeName() const override { return "Popup_Repair"; }

    void Init() override;
    void Open();
    void ClosePopup();
    void OnRandomUpgrade();
    void OnTargetUpgrade();
    /// The gold price of the next random level: trunc(step × levels bought + first price).
    int CalculatePrice() const;
    /// Every title skill is at its maximum level.
    bool CheckRepairMax() const;
    void MakeSubItem();
    void CheckToggleState();
    void ChangeToggleState(int _state);
    void SaveToggleOption(int _option);
    void RefreshUpgradeButtonUI(bool _isActive);
    void RefreshRoulletUI(bool _isActive);
    void RefreshUI();

    /// `OnRefreshUI`, raised after each upgrade; answers a token for `RemoveRefreshUI`.
    int AddRefreshUI(std::function<void()> handler);
    void RemoveRefreshUI(int token);

    int selectIndex = 0;
    bool isFirst = false;

    /// What the service answered about one level, filled in by the purchase's continuation.
    struct Settle {
        bool answered = false;
        bool accepted = false;
        /// The skill that rose, as the service answered (it draws the random upgrade's).
        const TitleSkill* skill = nullptr;
    };

    /// The random upgrade: the roulette (unless skipped), then the level of the skill the service
    /// drew once it has answered.
    engine::Routine OnCoRandom(std::shared_ptr<Settle> settle);

    /// The banner after a random level: "강화 성공! {name} Lv.{level} / {max}", the level as the
    /// daily record now holds it.
    static std::string DrawnLevelText(const TitleSkill& skill);

private:
    /// Waits for the service's answer: the level of the skill it names when it accepted, the
    /// buttons back when it did not. The targeted upgrade is only this; the random one ends with it.
    engine::Routine OnCoTarget(std::shared_ptr<Settle> settle, bool drawn);
    /// Shows a level the service has granted: the box flashes, its level text changes, and the
    /// popup unlocks a second later. A `drawn` (random) level is also announced.
    engine::Routine UpperSkillPoint(const TitleSkill* skill, bool drawn);
    /// Sends the level to the service (of `skill` for gems; for gold the service draws it);
    /// `settle` learns the answer.
    std::shared_ptr<Settle> Buy(const TitleSkill* skill, bool gems);
    void Unlock();
    void RaiseRefreshUI();
    engine::GameObject* Box(int index) const;
    void SetUpgradeButton(Buttons which, bool active);

    std::vector<std::pair<int, std::function<void()>>> refreshHandlers;
    int nextRefreshToken = 1;
};
