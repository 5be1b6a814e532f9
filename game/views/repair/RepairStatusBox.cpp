/*
 * Lists the title skills whose level is above zero, as a short summary in the shop and in full in
 * a popup. Both texts come from StatusLines, which reads the levels from the game record on each
 * call and keeps nothing. The box builds its text once when set up and again whenever the shop
 * raises its refresh event, while the popup is filled when it is initialised.
 */
#include "game/views/repair/RepairStatusBox.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/present/UIManager.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/views/repair/Popup_Repair.h"
#include "game/views/repair/RepairText.h"

namespace {

int LevelOf(const GameData& record, int k) {
    auto found = record.repairSkillDict.find(k);
    return found == record.repairSkillDict.end() ? 0 : found->second;
}

}  // namespace

std::string RepairStatusBox::StatusLines(int limit) {
    std::string lines;
    const GameData* record = Managers::Game().GameData();
    if (!record) {
        return lines;
    }
    int shown = 0;
    for (const auto& [label, skill] : Managers::Data().Title_SkillData()) {
        const int level = LevelOf(*record, skill.index);
        // A skipped skill does not use up the limit: with limit 3 and levels 0, 2, 1, 0, 4, 1, the
        // lines are those of the second, third and fifth skills.
        if (level <= 0 || (limit > 0 && shown >= limit)) {
            continue;
        }
        lines += "▶  " + RepairDescription(skill, RepairShownValue(skill, level)) + "\n";
        ++shown;
    }
    return lines;
}

void RepairStatusBox::Init() {
    Bind<engine::Button, Buttons>();
    Bind<engine::Text, Texts>();
    BindEvent(GetButton(Buttons::Btn_Head), this, &RepairStatusBox::OnHead);
}

void RepairStatusBox::Init(Popup_Repair* _repair) {
    Init();
    // Leaves the earlier popup while `repair` still points at it; after the assignment the old
    // token would be removed from the new popup instead.
    Leave();
    repair = _repair;
    if (_repair) {
        engine::Weak<RepairStatusBox> self(this);
        refreshToken = _repair->AddRefreshUI([self] {
            if (RepairStatusBox* box = self.Get()) {
                box->OnCreateHead();
            }
        });
    }
    OnCreateHead();
}

void RepairStatusBox::OnCreateHead() {
    if (engine::Text* head = GetText(Texts::Text_Head)) {
        head->SetText(StatusLines(3));
    }
}

void RepairStatusBox::OnHead() {
    PlayEffectSound("SFX/NormalButtonDown");
    if (auto* status = Managers::UI().ShowPopupUI<Popup_RepairStatus>()) {
        status->Init();
    }
}

void RepairStatusBox::Leave() {
    if (Popup_Repair* popup = repair.Get(); popup && refreshToken != 0) {
        popup->RemoveRefreshUI(refreshToken);
    }
    // Tokens start at 1 in Popup_Repair, so 0 stands for "not subscribed" and a second Leave does
    // nothing.
    refreshToken = 0;
}

void RepairStatusBox::OnDestroy() {
    Leave();
}

void Popup_RepairStatus::Init() {
    UI_Popup::Init();
    Bind<engine::Button, Buttons>();
    Bind<engine::Text, Texts>();
    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_RepairStatus::OnExit);
    if (engine::Text* status = GetText(Texts::Text_Status)) {
        // Appended to the text the label already holds, which therefore stays in front of the
        // list.
        status->SetText(status->text() + RepairStatusBox::StatusLines(0));
    }
}

void Popup_RepairStatus::OnExit() {
    PlayEffectSound("SFX/NormalButtonDown");
    ClosePopupUI();
}
