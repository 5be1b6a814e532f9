/*
 * Holds the day in its pause sequence and shows its gold and the skills taken. Init binds the
 * widgets, then ActivePause switches the sequence and fills the texts and the list; a press on a
 * skill's box writes that skill's name. Resuming closes the popup and reopens the day, while the
 * menu button puts the check-out on top and leaves the pause underneath.
 */
#include "game/views/popups/Popup_Pause.h"

#include <string>
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/present/KeyPress.h"
#include "game/present/UIManager.h"
#include "game/present/Util.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/TitleText.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/views/popups/Popup_CheckOut.h"
#include "game/views/popups/SkillBox.h"

void Popup_Pause::Init() {
    UI_Popup::Init();
    Bind<engine::GameObject, Objects>();
    Bind<engine::Text, Texts>();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_Menu), this, &Popup_Pause::OnExitGame);
    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_Pause::OnResumeGame);
    ActivePause();
}

void Popup_Pause::ActivePause() {
    Managers::Game().ChangeSequence(GameManager::GameSequence::Pause);
    ClearTextInfo();
    ClearSkillBoxInfo();
}

void Popup_Pause::ClearTextInfo() {
    // The name line stays empty until a skill's box is pressed.
    if (engine::Text* name = GetText(Texts::Text_SkillName)) {
        name->SetText("");
    }
    const SaveData* day = Managers::Game().SaveData();
    // Without a day the gold reads 0.
    if (engine::Text* gold = GetText(Texts::Text_BurnGold)) {
        gold->SetText(Util::GetThousandCommaText(day ? day->burnGold : 0));
    }
}

void Popup_Pause::ClearSkillBoxInfo() {
    engine::GameObject* list = GetObject(Objects::SkillList);
    const SaveData* day = Managers::Game().SaveData();
    if (!list || !day) {
        return;
    }
    // Boxes are made only while the list has fewer children than the day has skill entries, so a
    // list already filled is reused. One box is made for each row of the skill table, not just for
    // the skills taken: an empty list, 3 entries and a table of 20 rows give 20 boxes.
    if (list->childCount() < static_cast<int>(day->selectSkillDict.size())) {
        const int labels = static_cast<int>(Managers::Data().InGame_CartSkillData().size());
        for (int k = 0; k < labels; ++k) {
            if (SkillBox* box = Managers::UI().MakeSubItem<SkillBox>(list->transform(), "SkillBox", false)) {
                box->Init();
            }
        }
    }
    // A child's position in the list is its skill label: child 5 looks up the level of skill 5.
    // Reordering the children would show the wrong skills.
    for (int i = 0; i < list->childCount(); ++i) {
        engine::GameObject* box = list->GetChild(i);
        auto level = day->selectSkillDict.find(i);
        // Boxes are only switched on here, for a level above 0. One that is still inactive is
        // skipped and gets no handler.
        if (level != day->selectSkillDict.end() && level->second > 0) {
            box->SetActive(true);
        }
        if (!box->activeSelf()) {
            continue;
        }
        // The handler holds the popup weakly, so a press that comes after it is destroyed does
        // nothing.
        engine::Weak<Popup_Pause> self(this);
        BindEvent(box, HandlerKey::Of(this, &Popup_Pause::ShowSkillName),
                  [self, i](engine::PointerEventData&) {
                      if (Popup_Pause* pause = self.Get()) {
                          pause->ShowSkillName(i);
                      }
                  });
    }
}

void Popup_Pause::ShowSkillName(int label) {
    const auto& skills = Managers::Data().InGame_CartSkillData();
    auto skill = skills.find(static_cast<InGame_CartSkillLabel>(label));
    // A label that is not in the table leaves the name line as it was.
    if (engine::Text* name = GetText(Texts::Text_SkillName); name && skill != skills.end()) {
        name->SetText(title_text::Name(skill->second));
    }
}

void Popup_Pause::OnResumeGame() {
    PlayEffectSound("SFX/NormalButtonDown");
    // Close first: a pending level-up opens its selection on top as the day reopens, and only the
    // popup on top can close.
    ClosePopupUI();
    Managers::Game().ChangeSequence(GameManager::GameSequence::Open);
}

void Popup_Pause::OnExitGame() {
    PlayEffectSound("SFX/NormalButtonDown");
    if (Popup_CheckOut* checkOut = Managers::UI().ShowPopupUI<Popup_CheckOut>()) {
        checkOut->Init();
    }
}

void Popup_Pause::Update() {
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        if (engine::Button* resume = GetButton(Buttons::Btn_Exit)) {
            key_press::Press(*resume->gameObject());
        }
    }
}
