/*
 * Shows the day's figures in the top bar and opens the pause and price popups. Init binds the
 * widgets, attaches the view to its HUD slot so that other code can reach it, and then draws the
 * first values from the day's record. The refresh methods read that record again on each call,
 * except for the waiting line and shelf count, which are passed in. A new shelf count also reaches
 * beyond the bar, to a guest's bubble and to the selected guest.
 */
#include "game/views/hud/Roof.h"

#include "engine/core/GameObject.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestManager.h"
#include "game/guests/Speech.h"
#include "game/present/UIManager.h"
#include "game/present/Util.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/views/effects/TimeBonus.h"
#include "game/views/hud/Popup_PriceTable.h"

void Roof::Init() {
    Bind<engine::Button, Buttons>();
    Bind<engine::Text, Texts>();
    Bind<engine::Image, Images>();
    Bind<Transform, Transforms>();
    BindEvent(GetButton(Buttons::Btn_Pause), this, &Roof::OnPause);
    BindEvent(GetButton(Buttons::Btn_Table), this, &Roof::OnTable);
    AttachToHud();

    RefreshLevelUI();
    RefreshBurnGoldUI();
    RefreshCountUI(0);
    // With no day record, or with a maximum of zero that would make the division invalid, the bar
    // starts empty.
    if (const SaveData* day = Managers::Game().SaveData(); day && day->cartExpMax != 0) {
        SetExpValue(day->cartExp / day->cartExpMax);
    } else {
        SetExpValue(0);
    }
}

void Roof::AttachToHud() {
    Managers::Calls().roof.Attach(*this, *this);
}

void Roof::ShowTimeBonus(float seconds, bool isSuccess) {
    engine::RectTransform* anchor = GetTimerEffect();
    if (!anchor) {
        return;
    }
    // Floaters still rising stand in a column, the newest below them, so two never cover each other.
    int rising = 0;
    // Counted before the new floater is made, so it does not count itself. Children that are dead
    // or inactive no longer take up a place.
    for (int i = 0; i < anchor->childCount(); ++i) {
        engine::GameObject* child = anchor->GetChild(i)->gameObject();
        if (child->IsAlive() && child->activeSelf() && child->GetComponent<TimeBonus>()) {
            ++rising;
        }
    }
    if (TimeBonus* bonus = Managers::UI().MakeSubItem<TimeBonus>(anchor)) {
        const engine::Vector3 at = bonus->transform()->localPosition();
        // The offset wraps after three: with none, one or two rising, the new floater starts 0, 56
        // or 112 units lower, and with three it is back at 0.
        bonus->transform()->SetLocalPosition(
            {at.x, at.y - kTimeBonusStep * static_cast<float>(rising % 3), at.z});
        bonus->Play(seconds, isSuccess);
    }
}

// Detaching keeps the HUD slot from holding on to a destroyed view; with no managers left there is
// no slot to leave.
void Roof::OnDestroy() {
    if (Managers* root = Managers::Instance()) {
        root->calls().roof.Detach(*this);
    }
}

void Roof::OnPause() {
    PlayEffectSound("SFX/NormalButtonDown");
    // Opened by name through the base type; Init is virtual, so the popup's own setup runs.
    if (UI_Popup* popup = Managers::UI().ShowPopupUI<UI_Popup>("Popup_Pause")) {
        popup->Init();
    }
}

void Roof::OnTable() {
    PlayEffectSound("SFX/NormalButtonDown");
    if (Popup_PriceTable* popup = Managers::UI().ShowPopupUI<Popup_PriceTable>()) {
        popup->Init();
    }
}

void Roof::RefreshTimerUI() {
    const SaveData* day = Managers::Game().SaveData();
    engine::Text* text = GetText(Texts::Text_OpenTime);
    if (!day || !text) {
        return;
    }
    std::array<int, 2> t = GameManager::GetTimes(day->openTime);
    // Both cached numbers start at -1, so the first call writes the text. Minutes 1 and seconds 5
    // read as "01:05".
    if (t[0] == shownMinutes && t[1] == shownSeconds) {
        return;  // called every frame of an open day; the text changes once a second
    }
    shownMinutes = t[0];
    shownSeconds = t[1];
    text->SetText(engine::Format("{0:D2}:{1:D2}", t[0], t[1]));
}

void Roof::RefreshWaitUI(int min, int max) {
    if (engine::Text* text = GetText(Texts::Text_Wait)) {
        text->SetText(engine::Format("{0}/{1}", min, max));
    }
}

void Roof::RefreshLevelUI() {
    const SaveData* day = Managers::Game().SaveData();
    engine::Text* text = GetText(Texts::Text_Level);
    if (day && text) {
        text->SetText(engine::Format("Lv.{0}", day->cartLv));
    }
}

void Roof::RefreshBurnGoldUI() {
    const SaveData* day = Managers::Game().SaveData();
    engine::Text* text = GetText(Texts::Text_BurnGold);
    if (day && text) {
        text->SetText(Util::GetThousandCommaText(day->burnGold));
    }
}

void Roof::RefreshCountUI(int value) {
    if (engine::Text* text = GetText(Texts::Text_BurnCount)) {
        text->SetText(std::to_string(value));
    }
    // The only bubbles on the screen are the guests' own.
    for (const GuestController* guest : Managers::Guest().frontGuests) {
        if (Speech* speech = guest->targetSpeech()) {
            speech->RefreshUI();
            break;
        }
    }
    // Likewise only the first selected guest is redrawn.
    for (GuestController* guest : Managers::Guest().activeGuest) {
        if (guest->IsSelect()) {
            guest->RefreshUI();
            break;
        }
    }
}

engine::Text* Roof::GetBurnGoldText() const {
    return GetText(Texts::Text_BurnGold);
}

// A missing bar reads as 0, the same as an empty one.
float Roof::GetExpValue() const {
    engine::Image* bar = GetImage(Images::Img_Exp);
    return bar ? bar->fillAmount() : 0;
}

void Roof::SetExpValue(float v) {
    if (engine::Image* bar = GetImage(Images::Img_Exp)) {
        bar->SetFillAmount(v);
    }
}

engine::RectTransform* Roof::GetTimerEffect() const {
    return GetTransform(Transforms::EffectSpawn);
}

void Roof::AllActiveButton(bool b) {
    for (Buttons button : {Buttons::Btn_Pause, Buttons::Btn_Table}) {
        if (engine::Button* btn = GetButton(button)) {
            btn->gameObject()->SetActive(b);
        }
    }
}
