/*
 * Lets the player take one skill from up to four boxes, then lets the day run on. Pick fills the
 * boxes from the day's stored offer or a fresh draw, and RevealAll keeps them locked until the
 * cards are shown. OnClickBox marks a box and shows its texts; OnSelect takes the skill,
 * checkpoints the day and reopens it. The counted refresh and the advert refresh both clear the
 * stored offer and refresh the skill table before calling Pick again, because Pick removes the
 * skills it deals from that table.
 */
#include "game/views/popups/Popup_Select.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendManager.h"
#include "game/economy/ADManager.h"
#include "game/present/KeyPress.h"
#include "game/present/UIManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/skills/SkillManager.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/views/effects/Alarm.h"
#include "game/views/popups/SelectBox.h"

namespace {

SaveData* Day() {
    return Managers::Game().SaveData();
}

// The advert front's refresh kind.
bool RefreshAdvertLoaded() {
    return Managers::AD().rewarded.CheckLoaded(Define::ADType::Rewarded_Refresh);
}

// The popup is the key under which the reward is registered and later removed. The reward itself
// gets only a weak handle, since it may arrive after the popup is gone.
void RegisterRefreshReward(Popup_Select* popup) {
    Managers::AD().RewardedEvent_Refresh.Add(
        popup, [weak = engine::Weak<Popup_Select>(popup)] { return Popup_Select::RefreshReward(weak); });
}

void RemoveRefreshReward(Popup_Select* popup) {
    Managers::AD().RewardedEvent_Refresh.Remove(popup);
}

// Accepts null, so callers can pass a widget lookup without checking it.
void SetShown(engine::Component* c, bool shown) {
    if (c) {
        c->gameObject()->SetActive(shown);
    }
}

void SetShown(engine::GameObject* go, bool shown) {
    if (go) {
        go->SetActive(shown);
    }
}

}  // namespace

void Popup_Select::Init() {
    UI_Popup::Init();
    Bind<engine::Text, Texts>();
    Bind<engine::Button, Buttons>();
    Bind<engine::GameObject, Objects>();
    BindEvent(GetButton(Buttons::Btn_Refresh), this, &Popup_Select::RefreshEvent);
    BindEvent(GetButton(Buttons::Btn_RefreshAD), this, &Popup_Select::HandleRefreshAD);
    // Shown with nothing left to draw (the level-up itself lets the day go on then): leave at once
    // rather than offer empty boxes that cannot be picked.
    if (Managers::Skill().GetOfferableCount() <= 0) {
        ClosePopupUI();
        if (SaveData* day = Day()) {
            // With no skill left no further selection can be made, so the count drops to 0
            // whatever it was, before the day reopens.
            day->SetSelectCount(0);
        }
        Managers::Game().ChangeSequence(GameManager::GameSequence::Open);
        return;
    }

    if (engine::Text* refresh = GetText(Texts::Text_Refresh)) {
        refresh->SetText(TrF("select.refresh", Day() ? Day()->refreshCount : 0));
    }
    // The description and the tail stay hidden until a box is pressed.
    SetShown(GetObject(Objects::Body), false);
    SetShown(GetObject(Objects::Tail), false);
    Pick();
    SetRefreshBtn();
}

// Leaves out destroyed boxes but keeps hidden ones. The box handlers use positions in this list,
// which match those in boxes only as long as none has been destroyed.
std::vector<SelectBox*> Popup_Select::Boxes() const {
    std::vector<SelectBox*> out;
    for (const auto& box : boxes) {
        if (SelectBox* b = box.Get()) {
            out.push_back(b);
        }
    }
    return out;
}

void Popup_Select::Pick() {
    const SaveData* day = Day();
    SkillManager& skills = Managers::Skill();
    // Three boxes, or four with a pickCount above 0. With pickCount 1 and only 2 skills left, n
    // goes from 4 to 2.
    int n = day && day->pickCount > 0 ? 4 : 3;
    // A day with fewer skills left than boxes offers what is left, so a draw always finds a skill.
    n = std::min(n, skills.GetOfferableCount());

    if (!day || day->refreshCount <= 0) {
        SetShown(GetButton(Buttons::Btn_Refresh), false);
    }
    // Locked until RevealAll ends, so the cards cannot be redrawn while they are being shown.
    SetRefreshButtonsTouchable(false);

    engine::GameObject* layer = GetObject(Objects::SkillBoxLayer);
    // Boxes are made on the first call only; later draws reuse them and hide those beyond n.
    if (boxes.empty() && layer) {
        for (int i = 0; i < n; ++i) {
            if (SelectBox* box =
                    Managers::UI().MakeSubItem<SelectBox>(layer->transform(), "SelectBox", false)) {
                box->Init();
                boxes.emplace_back(box);
            }
        }
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(layer->transform());
    }

    // The offer on screen is part of the day: a day resumed with this pick pending offers the
    // same cards (a restart is no free redraw). Only a stored offer that no longer fits (a skill
    // gone from the table) is drawn anew.
    std::vector<const CartSkill*> offer;
    // The stored offer counts only as a whole: its size must equal n, and each index must be in
    // the table and appear once. With n 3 and a stored 4, 9, 9, the second 9 clears the offer and
    // three new cards are drawn.
    if (day && !day->pendingPick.empty() && static_cast<int>(day->pendingPick.size()) == n) {
        const auto table = skills.skillTable.GetItemDictReadonly();
        for (int index : day->pendingPick) {
            auto found = std::find_if(table.begin(), table.end(), [index](const auto& entry) {
                return entry.first && entry.first->index == index;
            });
            if (found == table.end() || std::find(offer.begin(), offer.end(), found->first) != offer.end()) {
                offer.clear();
                break;
            }
            offer.push_back(found->first);
        }
    }
    const bool drawn = offer.empty();
    std::vector<int> pending;

    shownBoxes = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        SelectBox* box = boxes[i].Get();
        if (!box) {
            continue;
        }
        const bool offered = static_cast<int>(i) < n;
        box->gameObject()->SetActive(offered);
        if (!offered) {
            continue;
        }
        // The dealt skill leaves the table at once, so the next random pick cannot return it and
        // no two boxes show the same skill.
        const CartSkill* skill = drawn ? skills.skillTable.GetRandomPick() : offer[i];
        box->SetSkill(skill);
        skills.skillTable.Remove(skill);
        pending.push_back(skill->index);
        const int index = static_cast<int>(i);
        BindEvent(box->GetSelectBoxButton(), HandlerKey::Of(this, &Popup_Select::OnClickBox),
                  [weak = engine::Weak<Popup_Select>(this), index](engine::PointerEventData&) {
                      if (Popup_Select* self = weak.Get()) {
                          self->OnClickBox(index);
                      }
                  });
        ++shownBoxes;
    }
    // A restored offer is already on the day, so only a fresh draw is recorded and checkpointed.
    // This comes before the reveal starts, so the cards are on the day before the player sees
    // them.
    if (SaveData* record = Day(); record && drawn) {
        record->pendingPick = std::move(pending);
        Managers::Backend().CheckpointDay();
    }
    engine::StartRoutine(this, RevealAll(shownBoxes));
}

// Shows the cards one after another, then unlocks the buttons. Three cards take two waits of
// kRevealGap, none after the last card, and one of kRevealEnd. While revealing is set, the box,
// select and refresh handlers return without doing anything.
engine::Routine Popup_Select::RevealAll(int n) {
    revealing = true;
    const std::vector<SelectBox*> shown = Boxes();
    for (SelectBox* box : shown) {
        box->ClearBlinder();
    }
    for (int i = 0; i < n && i < static_cast<int>(shown.size()); ++i) {
        shown[static_cast<size_t>(i)]->Reveal();
        if (i < n - 1) {
            co_await engine::WaitForSecondsRealtime(kRevealGap);
        }
    }
    co_await engine::WaitForSecondsRealtime(kRevealEnd);
    SetRefreshButtonsTouchable(true);
    for (SelectBox* box : Boxes()) {
        SetTouchable(box->GetSelectBoxButton(), true);
    }
    revealing = false;
}

void Popup_Select::SetRefreshButtonsTouchable(bool touchable) {
    SetTouchable(GetButton(Buttons::Btn_Refresh), touchable);
    // The advert button stays locked while its cooldown runs; the countdown unlocks it.
    SetTouchable(GetButton(Buttons::Btn_RefreshAD), touchable && !RefreshDelayRunning());
}

// Sets the image's raycast target along with the button, so a locked button does not catch the
// touch either. A button without an image only changes its interactable state.
void Popup_Select::SetTouchable(engine::Button* button, bool touchable) {
    if (!button) {
        return;
    }
    button->SetInteractable(touchable);
    if (auto* image = button->gameObject()->GetComponent<engine::Image>()) {
        image->SetRaycastTarget(touchable);
    }
}

// A missing record counts as no cooldown.
bool Popup_Select::RefreshDelayRunning() {
    const GameData* record = Managers::Game().GameData();
    return record && record->delay_refresh_check;
}

void Popup_Select::OnClickBox(int index) {
    std::vector<SelectBox*> shown = Boxes();
    if (revealing || index < 0 || index >= static_cast<int>(shown.size())) {
        return;
    }
    SelectBox* box = shown[static_cast<size_t>(index)];
    PlayEffectSound("SFX/NormalButtonDown");
    // Clearing each outline first leaves only the pressed box marked.
    for (SelectBox* b : shown) {
        b->SetOutline(false);
    }
    Managers::Skill().SetTargetIndex(index);
    box->SetOutline(true);

    SetShown(GetObject(Objects::Body), true);
    if (engine::GameObject* tail = GetObject(Objects::Tail)) {
        tail->SetActive(true);
        engine::Vector3 p = tail->transform()->localPosition();
        // Only x follows the box; y and z keep their values. Both positions are local, so the tail
        // lines up only while the two parents share the same horizontal origin.
        p.x = box->transform()->localPosition().x;
        tail->transform()->SetLocalPosition(p);
    }
    if (engine::Text* name = GetText(Texts::Text_SelectName)) {
        name->SetText(box->GetSkillName());
    }
    if (engine::Text* description = GetText(Texts::Text_SelectDescriptionText)) {
        const std::vector<std::string> lines = box->GetSkillDescription();
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
            // The break goes before each line but the first, so two lines get one break and the
            // text does not end with one.
            text += (i > 0 ? "\n" : "") + lines[i];
        }
        description->SetText(text);
    }
    if (engine::Text* tooltip = GetText(Texts::Text_Tooltip)) {
        tooltip->SetText(box->GetSkillTooltip());
    }
    if (engine::Button* select = GetButton(Buttons::Btn_Select)) {
        select->SetInteractable(true);
        // Bound on each box press, so that the handler carries the index of the box just marked.
        BindEvent(select, HandlerKey::Of(this, &Popup_Select::OnSelect),
                  [weak = engine::Weak<Popup_Select>(this), index](engine::PointerEventData&) {
                      if (Popup_Select* self = weak.Get()) {
                          self->OnSelect(index);
                      }
                  });
    }
}

void Popup_Select::OnSelect(int index) {
    engine::Button* select = GetButton(Buttons::Btn_Select);
    std::vector<SelectBox*> shown = Boxes();
    // picked lets a selection through once. Without it, a second press before the popup is gone
    // would spend another selection and raise the skill again.
    if (picked || revealing || !select || !select->IsInteractable() || index < 0 ||
        index >= static_cast<int>(shown.size())) {
        return;
    }
    SelectBox* box = shown[static_cast<size_t>(index)];
    const CartSkill* skill = box->GetSkill();
    SaveData* day = Day();
    if (!skill || !day) {
        return;
    }
    picked = true;
    PlayEffectSound("SFX/NormalButtonDown");
    day->AddSelectCount(-1);
    // Left in place, this offer could come back at the next selection instead of a new draw.
    day->pendingPick.clear();
    // Closed before the day reopens, because a further pending selection opens on top then and
    // only the top popup can close.
    ClosePopupUI();
    // The changes to the day come before the checkpoint below, so that it includes them.
    day->UpperSkillCount(skill->index);
    box->ActivateSkill();
    Managers::Skill().RefreshSkillTable();
    // The pick is kept by the service before the day runs on (a crash now resumes after it).
    Managers::Backend().CheckpointDay();
    Managers::Game().ChangeSequence(GameManager::GameSequence::Open);
}

// Returns to the state in which no box is marked. Both refreshes call it after Pick, since the
// outline, texts and select button still belong to the old cards.
void Popup_Select::ClearChoice() {
    for (SelectBox* box : Boxes()) {
        box->SetOutline(false);
    }
    SetShown(GetObject(Objects::Body), false);
    SetShown(GetObject(Objects::Tail), false);
    if (engine::Button* select = GetButton(Buttons::Btn_Select)) {
        select->SetInteractable(false);
    }
    if (engine::Button* refresh = GetButton(Buttons::Btn_Refresh)) {
        refresh->SetInteractable(false);
    }
}

void Popup_Select::RefreshEvent() {
    engine::Button* refresh = GetButton(Buttons::Btn_Refresh);
    SaveData* day = Day();
    if (revealing || !refresh || !refresh->IsInteractable() || !day || day->refreshCount <= 0) {
        return;
    }
    PlayEffectSound("SFX/NormalButtonDown");
    day->AddRefreshCount(-1);
    // Pick draws new cards only when no fitting offer is stored; without this the refresh would
    // bring the same cards back.
    day->pendingPick.clear();
    // The spent refresh is saved before the new cards are drawn.
    Managers::Backend().Save();
    Managers::Skill().RefreshSkillTable();
    Pick();
    ClearChoice();
}

void Popup_Select::HandleRefreshAD() {
    engine::Button* advert = GetButton(Buttons::Btn_RefreshAD);
    if (revealing || !advert || !advert->IsInteractable()) {
        return;
    }
    PlayEffectSound("SFX/NormalButtonDown");
    // Removing first keeps a single registration when the button is pressed again before a reward
    // came; otherwise one advert could pay out twice.
    RemoveRefreshReward(this);
    RegisterRefreshReward(this);
    Managers::AD().Play(Define::ADType::Rewarded_Refresh);
}

engine::Routine Popup_Select::RefreshReward(engine::Weak<Popup_Select> popup) {
    // Waits for the cooldown to be running, so that Pick keeps the advert button locked and
    // SetRefreshBtn starts the countdown. The popup may close during the wait, so it is looked up
    // only afterwards.
    co_await engine::WaitUntil([] { return RefreshDelayRunning(); });
    Popup_Select* self = popup.Get();
    SaveData* day = Day();
    if (!self || !day) {
        co_return;
    }
    Managers::Skill().RefreshSkillTable();
    day->pendingPick.clear();
    // Lowered before Pick, so that the checkpoint of the new draw includes the spent advert
    // refresh.
    day->refreshCount_AD -= 1;
    self->Pick();
    self->ClearChoice();
    self->SetRefreshBtn();
}

// Chooses the advert button's state. It is hidden in the tutorial or with no advert refresh left,
// locked with a countdown during the cooldown, and otherwise shown only if an advert is loaded; if
// none is, an alarm says so and the button is hidden.
void Popup_Select::SetRefreshBtn() {
    engine::Button* advert = GetButton(Buttons::Btn_RefreshAD);
    const SaveData* day = Day();
    const bool offered =
        day && day->refreshCount_AD > 0 && Managers::Backend().nowState != BackendManager::State::Tutorial;
    SetShown(advert, offered);
    const bool cooling = RefreshDelayRunning();
    SetShown(GetText(Texts::Text_Delay), cooling);
    SetShown(GetText(Texts::Text_Label), !cooling);
    if (!offered) {
        return;
    }
    if (cooling) {
        SetTouchable(advert, false);
        engine::StartRoutine(this, ShowRefreshDelay());
    } else if (!RefreshAdvertLoaded()) {
        if (Alarm* alarm = Managers::UI().MakeAlarm()) {
            alarm->Init(Define::AlarmType::ADLoadFailed);
        }
        SetShown(advert, false);
    }
}

// Rewrites the remaining time each frame until it reaches 0 or the record is gone, then unlocks
// the advert button.
engine::Routine Popup_Select::ShowRefreshDelay() {
    engine::Text* delay = GetText(Texts::Text_Delay);
    while (true) {
        const GameData* record = Managers::Game().GameData();
        if (!record || record->delay_refresh <= 0) {
            break;
        }
        if (delay) {
            const auto t = GameManager::GetTimes(record->delay_refresh);
            // Both parts are padded to two digits, so 1 and 15 read 01:15.
            delay->SetText(engine::Format("{0:D2}:{1:D2}", t[0], t[1]));
        }
        co_await engine::NextFrame();
    }
    // During a reveal the unlocking is left to RevealAll, which checks the cooldown itself when it
    // ends.
    if (!revealing) {
        SetTouchable(GetButton(Buttons::Btn_RefreshAD), true);
    }
}

void Popup_Select::OnDestroy() {
    // Otherwise the reward event would keep an entry for a popup that no longer exists.
    RemoveRefreshReward(this);
}

void Popup_Select::Update() {
    const engine::Key digits[] = {engine::Key::Alpha1, engine::Key::Alpha2, engine::Key::Alpha3,
                                  engine::Key::Alpha4};
    const std::vector<SelectBox*> shown = Boxes();
    // Keys 1 to 4 press the box at that position, and a hidden box is skipped: with three cards on
    // offer, 4 does nothing.
    for (size_t i = 0; i < std::size(digits) && i < shown.size(); ++i) {
        if (shown[i] && shown[i]->gameObject()->activeInHierarchy() && engine::Input::GetKeyDown(digits[i])) {
            key_press::Press(*shown[i]->gameObject());
        }
    }
    // Return confirms the marked box; OnSelect does its own checks, so the key cannot take a skill
    // while the select button is locked.
    if (engine::Input::GetKeyDown(engine::Key::Return)) {
        if (engine::Button* choose = GetButton(Buttons::Btn_Select)) {
            key_press::Press(*choose->gameObject());
        }
    }
}
