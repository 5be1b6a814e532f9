/*
 * Runs a shop where title skill levels are bought, at random for gold or by choice for gems. A
 * press checks the price and the skill table, locks the controls and sends the purchase through
 * Buy, whose callbacks write the outcome into a shared Settle. A routine waits on that Settle,
 * shows the raised skill and unlocks again. The service decides the levels and the local record
 * copies them. A box's position under SkillLayer doubles as its skill number, so the boxes must
 * stay in skill order.
 */
#include "game/views/repair/Popup_Repair.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/backend/BackendManager.h"
#include "game/data/DataManager.h"
#include "game/present/SpriteManager.h"
#include "game/present/UIManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/present/lang/TitleText.h"
#include "game/skills/SkillManager.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/views/effects/Alarm.h"
#include "game/views/repair/DescriptionGroup.h"
#include "game/views/repair/RepairStatusBox.h"
#include "game/views/repair/UpgradeBox.h"
#include "service/api/Error.h"
#include "service/api/Purchase.h"

namespace {

// The saved skip choice, 0 or 1, hangs on this key; under another name players would start again
// at 0.
constexpr const char* kTogglePref = "RepairToggle";
constexpr engine::Color kFlash{0.5f, 0.5f, 0.5f, 1};
constexpr engine::Color kDimIcon{1, 1, 1, 0.49803922f};
constexpr int kRouletteFlashes = 20;

float Constant(Label_TitleData label) {
    return Managers::Data().TitleValue(label);
}

/// Tints a box's face, its frame.
void Tint(engine::GameObject* box, engine::Color colour) {
    // A null box, or one without the child or its image, is quietly passed over, so callers can
    // hand on the result of Box unchecked.
    engine::GameObject* face = box ? box->Find("Img_OutLine") : nullptr;
    if (auto* image = face ? face->GetComponent<engine::Image>() : nullptr) {
        image->SetColor(colour);
    }
}

}  // namespace

std::string Popup_Repair::DrawnLevelText(const TitleSkill& skill) {
    const GameData* record = Managers::Game().GameData();
    // A skill missing from the record counts as level 0, as it does in CheckRepairMax. The banner
    // shows the new level because Buy's success callback writes the record before the routine gets
    // here.
    int level = 0;
    if (record) {
        if (auto found = record->repairSkillDict.find(skill.index); found != record->repairSkillDict.end()) {
            level = found->second;
        }
    }
    return TrF("repair.drawn_level", title_text::Name(skill), level, skill.maxLevel);
}

void Popup_Repair::Init() {
    UI_Popup::Init();
    // The binds come before the getters below, which look up what was bound.
    Bind<engine::GameObject, GameObjects>();
    Bind<engine::Button, Buttons>();
    Bind<engine::Text, Texts>();
    Bind<engine::Toggle, Toggles>();
    Bind<engine::Image, Images>();
    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_Repair::ClosePopup);
    BindEvent(GetButton(Buttons::Btn_Upgrade_Gold), this, &Popup_Repair::OnRandomUpgrade);
    BindEvent(GetButton(Buttons::Btn_Upgrade_Gem), this, &Popup_Repair::OnTargetUpgrade);
    if (engine::Toggle* skip = GetToggle(Toggles::Toggle_Skip)) {
        // The popup is held weakly, so a toggle change that arrives after it is gone does nothing.
        skip->onValueChanged.AddListener([self = engine::Weak<Popup_Repair>(this)](bool on) {
            Popup_Repair* repair = self.Get();
            if (!repair) {
                return;
            }
            if (!repair->isFirst) {
                PlayEffectSound("SFX/ToggleSound");
            }
            repair->ChangeToggleState(on ? 1 : 0);
        });
    }
    Open();
}

void Popup_Repair::Open() {
    // With every skill at its maximum there is nothing to buy: both upgrade buttons are switched
    // off and the steps below are skipped.
    if (CheckRepairMax()) {
        RefreshUpgradeButtonUI(false);
        return;
    }
    CheckToggleState();
    MakeSubItem();
    RefreshUI();
}

void Popup_Repair::ClosePopup() {
    PlayEffectSound("SFX/NormalButtonDown");
    ClosePopupUI();
}

// Stops at the first skill below its maximum. A skill without an entry in the record counts as
// level 0, and an empty skill table answers true.
bool Popup_Repair::CheckRepairMax() const {
    const GameData* record = Managers::Game().GameData();
    for (const auto& [label, skill] : Managers::Data().Title_SkillData()) {
        int level = 0;
        if (record) {
            auto found = record->repairSkillDict.find(skill.index);
            level = found == record->repairSkillDict.end() ? 0 : found->second;
        }
        if (level < skill.maxLevel) {
            engine::log::Info("모든 정비소 스킬은 최대 레벨이 아니다.");
            return false;
        }
    }
    return true;
}

void Popup_Repair::CheckToggleState() {
    // Stays true while the stored choice is put on the toggle, so the listener plays no sound for
    // a change the player did not make.
    isFirst = true;
    if (!engine::PlayerPrefs::HasKey(kTogglePref)) {
        engine::PlayerPrefs::SetInt(kTogglePref, 0);
    }
    const int stored = engine::PlayerPrefs::GetInt(kTogglePref);
    // Anything but 0 becomes 1, because ChangeToggleState compares with exactly 0 and 1: a stored
    // 2 would hide both faces.
    ChangeToggleState(stored != 0 ? 1 : 0);
    if (engine::Toggle* skip = GetToggle(Toggles::Toggle_Skip); skip && stored != 0) {
        skip->SetIsOn(true);
    }
    isFirst = false;
}

// Takes 0 or 1 only, since the number also picks the sprite and is what gets saved. Both the
// restore in CheckToggleState and the player's tap come through here, so faces, sprite and stored
// choice stay in step.
void Popup_Repair::ChangeToggleState(int _state) {
    if (engine::GameObject* onFace = GetObject(GameObjects::on)) {
        onFace->SetActive(_state == 1);
    }
    if (engine::GameObject* offFace = GetObject(GameObjects::off)) {
        offFace->SetActive(_state == 0);
    }
    if (engine::Image* image = GetImage(Images::Img_Toggle)) {
        image->SetSprite(Managers::Sprite().Get("Toggles", _state));
    }
    SaveToggleOption(_state);
}

void Popup_Repair::SaveToggleOption(int _option) {
    engine::PlayerPrefs::SetInt(kTogglePref, _option);
    engine::PlayerPrefs::Save();
}

void Popup_Repair::MakeSubItem() {
    if (engine::GameObject* status = GetObject(GameObjects::StatusLayer)) {
        // The status box already sits under its layer, so it is looked for rather than made. The
        // first one found gets this popup, and the search ends.
        for (int i = 0; i < status->transform()->childCount(); ++i) {
            if (auto* box = status->transform()->GetChild(i)->gameObject()->GetComponent<RepairStatusBox>()) {
                box->Init(this);
                break;
            }
        }
    }
    engine::GameObject* descriptionLayer = GetObject(GameObjects::DescriptionLayer);
    DescriptionGroup* description =
        descriptionLayer ? Managers::UI().MakeSubItem<DescriptionGroup>(descriptionLayer->transform())
                         : nullptr;
    if (description) {
        description->Init();
    }
    engine::GameObject* layer = GetObject(GameObjects::SkillLayer);
    if (!layer) {
        return;
    }
    // The tap handlers below keep weak references to popup, description and box, so a tap does not
    // touch one that has been destroyed.
    engine::Weak<Popup_Repair> self(this);
    engine::Weak<DescriptionGroup> weakDescription(description);
    const int count = static_cast<int>(Managers::Data().Title_SkillData().size());
    for (int i = 0; i < count; ++i) {
        auto* box = Managers::UI().MakeSubItem<UpgradeBox>(layer->transform(), "UpgradeBox", false);
        if (!box) {
            continue;
        }
        box->Init();
        // The first box gets the same SwapSprite call as a tap, matching the first skill that
        // DescriptionGroup::Init shows.
        if (i == 0) {
            box->SwapSprite();
        }
        engine::Weak<UpgradeBox> weakBox(box);
        BindEvent(box->gameObject(), HandlerKey::Of(box, &UpgradeBox::SwapSprite),
                  [self, weakBox, weakDescription](engine::PointerEventData&) {
                      Popup_Repair* repair = self.Get();
                      UpgradeBox* tapped = weakBox.Get();
                      if (!repair || !tapped) {
                          return;
                      }
                      PlayEffectSound("SFX/NormalButtonDown");
                      tapped->SwapSprite();
                      // The place among the siblings is read at the tap and used as the skill
                      // label, so no other object may sit between the boxes: the child at index 2
                      // selects the skill labelled 2. OnTargetUpgrade later buys whatever
                      // selectIndex holds.
                      const int index = tapped->gameObject()->GetSiblingIndex();
                      if (DescriptionGroup* group = weakDescription.Get()) {
                          group->SettingBox(static_cast<Title_SkillLabel>(index));
                      }
                      repair->selectIndex = index;
                  });
    }
}

void Popup_Repair::RefreshUI() {
    const GameManager& game = Managers::Game();
    const std::pair<Texts, std::string> rows[] = {
        {Texts::Text_UpgradePrice_Gold, Util::GetThousandCommaText(CalculatePrice())},
        {Texts::Text_UpgradePrice_Gem,
         engine::Format("{0}", Constant(Label_TitleData::RepairTargetUpgradePrice))},
        {Texts::Text_BurnGold, Util::GetThousandCommaText(game.burnGold())},
        {Texts::Text_BurnGem, Util::GetThousandCommaText(game.burnGem())},
    };
    for (const auto& [text, value] : rows) {
        if (engine::Text* t = GetText(text)) {
            t->SetText(value);
        }
    }
    // The price texts change width with their digits, so their layout is rebuilt at once. The two
    // balances are left out.
    for (Texts price : {Texts::Text_UpgradePrice_Gold, Texts::Text_UpgradePrice_Gem}) {
        if (engine::Text* t = GetText(price)) {
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(t->transform());
        }
    }
}

// The price grows with the sum of all levels, whichever skills they belong to. With a step of 100,
// a default of 500 and levels 2 and 3 it is 100 * 5 + 500 = 1000; without a record it is the
// default alone.
int Popup_Repair::CalculatePrice() const {
    int levels = 0;
    if (const GameData* record = Managers::Game().GameData()) {
        for (const auto& [index, level] : record->repairSkillDict) {
            levels += level;
        }
    }
    // In double, as the service prices it, so both give the same whole number.
    const double price = static_cast<double>(Constant(Label_TitleData::RepairUpgradePriceUpper)) * levels +
                         static_cast<double>(Constant(Label_TitleData::RepairUpgradePriceDefault));
    return static_cast<int>(std::trunc(price));
}

void Popup_Repair::OnRandomUpgrade() {
    PlayEffectSound("SFX/NormalButtonDown");
    // Compared with the balance the game holds, which spares a request that cannot be paid. The
    // service can still refuse, and Buy's error callback handles that.
    if (Managers::Game().burnGold() < CalculatePrice()) {
        Alarm::Make(Define::AlarmType::NotEnough_Gold);
        return;
    }
    SkillManager& skills = Managers::Skill();
    // No weight left means no skill can be drawn, so nothing is bought and the controls stay
    // unlocked.
    if (skills.titleTable.SumOfWeights() <= 0) {
        return;
    }
    // The controls are locked before the purchase goes out, so a second press cannot start another
    // one. Buy runs while the routine's argument is made, so the request is already on its way
    // during the roulette.
    RefreshRoulletUI(false);
    engine::StartRoutine(this, OnCoRandom(Buy(nullptr, false)));
}

void Popup_Repair::OnTargetUpgrade() {
    PlayEffectSound("SFX/NormalButtonDown");
    const auto& all = Managers::Data().Title_SkillData();
    auto found = all.find(static_cast<Title_SkillLabel>(selectIndex));
    // A selected skill that is no longer in the title table cannot be raised, and the player is
    // told it is at its maximum. This comes before the price check, so a full skill never leads to
    // a complaint about gems.
    if (found == all.end() || !Managers::Skill().titleTable.CheckSkillTable(&found->second)) {
        Alarm::Make(Define::AlarmType::RepairSkill_Max);
        return;
    }
    if (Constant(Label_TitleData::RepairTargetUpgradePrice) >
        static_cast<float>(Managers::Game().burnGem())) {
        Alarm::Make(Define::AlarmType::NotEnough_Gem);
        return;
    }
    RefreshRoulletUI(false);
    engine::StartRoutine(this, OnCoTarget(Buy(&found->second, true), false));
}

// Sends one purchase and returns at once with a Settle that the callbacks fill in later. The
// callbacks share its ownership and do not hold the popup, so an answer that comes after the shop
// has closed still reaches the record.
std::shared_ptr<Popup_Repair::Settle> Popup_Repair::Buy(const TitleSkill* skill, bool gems) {
    auto settle = std::make_shared<Settle>();
    service::PurchaseRequest request{.kind = gems ? service::PurchaseKind::RepairTarget
                                                  : service::PurchaseKind::RepairRandom};
    // A skill is named only for a gem purchase. The random one leaves the field empty, and the
    // answer says which skill rose.
    if (gems && skill) {
        request.skill = skill->index;
    }
    Managers::Backend().Purchase(
        std::move(request),
        [settle](const service::PurchaseAnswer& answer) {
            // The levels are the service's: the record takes them from the answer, shop open or not.
            const auto& all = Managers::Data().Title_SkillData();
            // An answer that names no skill, or one the data does not know, ends up as all.end().
            // The levels are still recorded, but there is no box to celebrate.
            auto raised = answer.skill ? all.find(static_cast<Title_SkillLabel>(*answer.skill)) : all.end();
            if (GameData* record = Managers::Game().GameData()) {
                for (const auto& [index, level] : answer.levels) {
                    record->repairSkillDict[static_cast<int>(index)] = static_cast<int>(level);
                }
                // Written after the list, so for the raised skill this level wins over an entry in
                // answer.levels.
                if (answer.skill && answer.level) {
                    record->repairSkillDict[static_cast<int>(*answer.skill)] =
                        static_cast<int>(*answer.level);
                }
            }
            SkillManager& skills = Managers::Skill();
            if (raised != all.end()) {
                // Points into the skill data itself, so that data must stay loaded until the
                // routine is done with it.
                settle->skill = &raised->second;
                // The raised skill leaves the table first, and the refresh runs once the new
                // levels are in the record.
                if (skills.titleTable.CheckSkillTable(settle->skill)) {
                    skills.titleTable.Remove(settle->skill);
                }
            }
            skills.RefreshTitleTable();
            settle->answered = true;
            // True only with a known skill, which is why UpperSkillPoint can use its pointer
            // without a test.
            settle->accepted = settle->skill != nullptr;
        },
        [settle, skill, gems](const service::Error& error) {
            if (error.code == service::errc::kInsufficientFunds) {
                Alarm::Make(gems ? Define::AlarmType::NotEnough_Gem : Define::AlarmType::NotEnough_Gold);
            } else if (error.code == service::errc::kLimitReached) {
                // The service has the skill at its maximum: no random level may land on it again.
                Alarm::Make(Define::AlarmType::RepairSkill_Max);
                // The skill is null for a random purchase, so only a chosen skill is taken out of
                // the table here.
                if (skill && Managers::Skill().titleTable.CheckSkillTable(skill)) {
                    Managers::Skill().titleTable.Remove(skill);
                }
            }
            // Set whatever the error code is; without it OnCoTarget would wait on and the controls
            // would stay locked.
            settle->answered = true;
        });
    return settle;
}

engine::Routine Popup_Repair::OnCoRandom(std::shared_ptr<Settle> settle) {
    engine::Toggle* skip = GetToggle(Toggles::Toggle_Skip);
    engine::GameObject* layer = GetObject(GameObjects::SkillLayer);
    // With skip on, or with no boxes to flash, the routine goes straight to waiting for the
    // answer.
    if (!(skip && skip->isOn()) && layer && layer->transform()->childCount() > 0) {
        // For show only: the service draws the level, and the roulette ends on the skill it names.
        for (int i = 0; i < kRouletteFlashes; ++i) {
            engine::GameObject* box = Box(engine::Random::Range(0, layer->transform()->childCount()));
            Tint(box, kFlash);
            PlayEffectSound("SFX/Roulette");
            if (i == 0) {
                co_await engine::NextFrame();
            } else {
                // The waits grow from 0.005 to 0.095 seconds, so the roulette slows down. Together
                // they come to 0.005 * 190 = 0.95 seconds, after a first flash of a single frame.
                co_await engine::WaitForSeconds(static_cast<float>(i) * 0.005f);
            }
            // Cleared before the next draw, so one box at a time is lit and the same box can flash
            // twice running.
            Tint(box, engine::Color::white());
        }
    }
    co_await OnCoTarget(std::move(settle), true);
}

engine::Routine Popup_Repair::OnCoTarget(std::shared_ptr<Settle> settle, bool drawn) {
    // Checks once a frame. If the answer came during the roulette, the loop is passed without
    // waiting.
    while (!settle->answered) {
        co_await engine::NextFrame();
    }
    if (settle->accepted) {
        co_await UpperSkillPoint(settle->skill, drawn);
    } else {
        // Nothing rose, so there is no flash or banner; the controls just come back.
        Unlock();
    }
}

engine::Routine Popup_Repair::UpperSkillPoint(const TitleSkill* skill, bool drawn) {
    engine::GameObject* box = Box(skill->index);
    Tint(box, kFlash);
    auto* upgrade = box ? box->GetComponent<UpgradeBox>() : nullptr;
    if (upgrade) {
        // The record already holds the new level at this point, so the box can be redrawn from it.
        upgrade->RefreshUI();
    }
    if (drawn) {
        // The roulette's end alone does not say what rose: a banner names the skill the service
        // drew with its new level. The selection (the gem button's skill) stays the player's.
        if (Alarm* alarm = Managers::UI().MakeAlarm()) {
            alarm->InitMessage(DrawnLevelText(*skill));
        }
    }
    PlayEffectSound("SFX/RouletteEnd");
    // The box stays tinted for a second with the controls still locked. Unlock comes last, so the
    // next purchase cannot start in the middle of the effect.
    co_await engine::WaitForSeconds(1);
    Tint(box, engine::Color::white());
    Unlock();
}

// Both outcomes of a purchase end here. Prices and balances are refreshed first, then the
// registered listeners, and only then are the controls released.
void Popup_Repair::Unlock() {
    RefreshUI();
    RaiseRefreshUI();
    RefreshRoulletUI(true);
    // Has to follow RefreshRoulletUI(true), which turns both upgrade buttons on; at full levels
    // they go off again while exit and skip stay usable.
    if (CheckRepairMax()) {
        RefreshUpgradeButtonUI(false);
    }
}

// Finds a box by skill number, which is its child position. A missing layer or an index outside 0
// to childCount - 1 gives null.
engine::GameObject* Popup_Repair::Box(int index) const {
    engine::GameObject* layer = GetObject(GameObjects::SkillLayer);
    if (!layer || index < 0 || index >= layer->transform()->childCount()) {
        return nullptr;
    }
    return layer->transform()->GetChild(index)->gameObject();
}

// Locks or frees exit, skip and both upgrade buttons together. Exit is included so that its button
// cannot close the shop while a purchase is running.
void Popup_Repair::RefreshRoulletUI(bool _isActive) {
    if (engine::Button* exit = GetButton(Buttons::Btn_Exit)) {
        exit->SetInteractable(_isActive);
        if (auto* image = exit->gameObject()->GetComponent<engine::Image>()) {
            image->SetRaycastTarget(_isActive);
        }
    }
    if (engine::Toggle* skip = GetToggle(Toggles::Toggle_Skip)) {
        skip->SetInteractable(_isActive);
        if (auto* image = skip->gameObject()->GetComponent<engine::Image>()) {
            image->SetRaycastTarget(_isActive);
        }
    }
    RefreshUpgradeButtonUI(_isActive);
}

void Popup_Repair::SetUpgradeButton(Buttons which, bool active) {
    engine::Button* button = GetButton(which);
    if (!button) {
        return;
    }
    button->SetInteractable(active);
    auto* image = button->gameObject()->GetComponent<engine::Image>();
    if (image) {
        image->SetRaycastTarget(active);
    }
    // The button's own state is set even while it is hidden; only the icon's colour is left as it
    // was.
    if (!button->gameObject()->activeSelf()) {
        return;
    }
    if (engine::GameObject* icon = button->gameObject()->Find("PriceGroup/Icon")) {
        if (auto* iconImage = icon->GetComponent<engine::Image>()) {
            // An enabled icon takes the colour of the button's image. A disabled one, or one whose
            // button has no image, is dimmed.
            iconImage->SetColor(active && image ? image->color() : kDimIcon);
        }
    }
}

void Popup_Repair::RefreshUpgradeButtonUI(bool _isActive) {
    SetUpgradeButton(Buttons::Btn_Upgrade_Gold, _isActive);
    SetUpgradeButton(Buttons::Btn_Upgrade_Gem, _isActive);
}

// The caller must keep the returned token, as it is the only way to remove the handler again. The
// counter only moves forward, so a removed handler's token is not handed out to the next one.
int Popup_Repair::AddRefreshUI(std::function<void()> handler) {
    const int token = nextRefreshToken++;
    refreshHandlers.emplace_back(token, std::move(handler));
    return token;
}

void Popup_Repair::RemoveRefreshUI(int token) {
    std::erase_if(refreshHandlers, [token](const auto& h) { return h.first == token; });
}

void Popup_Repair::RaiseRefreshUI() {
    // Works on a copy, because a handler may add or remove handlers and that would upset a loop
    // over the live list. One removed during the round is therefore still called in it, and one
    // added waits for the next.
    const auto handlers = refreshHandlers;
    for (const auto& [token, handler] : handlers) {
        handler();
    }
}
