/*
 * Runs one guest slot through a visit: Spawn rolls the order and the patience, fades the guest in
 * and starts the patience count; touches select the guest and show its order; then Order hands
 * over the bag, or Attack ends the visit unserved. Both endings book their result in the day's
 * save data and go through Respawn, which clears the selection and fades the guest out. The state
 * gates this, since touch, Order and Attack act only in IDLE. The view beside the slot reports
 * back through listeners, and this class drives the visuals through its own events and callbacks.
 * Init must succeed before Spawn does anything.
 */
#include "game/guests/GuestController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/text/NetFormat.h"
#include "engine/time/Time.h"
#include "game/data/DataManager.h"
#include "game/guests/GuestCalls.h"
#include "game/guests/GuestLayer.h"
#include "game/guests/GuestManager.h"
#include "game/guests/Speech.h"
#include "game/present/UIManager.h"
#include "game/present/effects/GetEffect.h"
#include "game/present/effects/GiveEffect.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace {

constexpr float kFadeIn = 0.5f;
constexpr float kFadeOut = 1.1f;
constexpr float kScaleTime = 0.1f;
constexpr float kSpeechDelay = 0.1f;
/// Patience from the order's size never passes this many seconds before the bonus.
constexpr float kPatienceCap = 28;

/// The roof's time-bonus floater; without a game screen on show no floater is made.
void ShowTimeBonus(float seconds, bool isSuccess) {
    // Both arguments go straight to the roof: the seconds as a positive amount, the flag telling a
    // gain from a loss.
    if (HudRoof* roof = Managers::Calls().roof.OnShow()) {
        roof->ShowTimeBonus(seconds, isSuccess);
    }
}

}  // namespace

// Safe to call again: once the view is set it returns true without adding the listeners twice.
// `guestUI_` is set only when both parts are found, so a failed call can be repeated.
bool GuestController::Init() {
    if (guestUI_) {
        return true;
    }
    guest_ = gameObject()->Find("Guest");
    rectTrans = guest_ ? guest_->transform() : nullptr;
    GuestLayer* view = gameObject()->GetComponent<GuestLayer>();
    if (!guest_ || !view) {
        engine::log::Error("GuestController: slot " + gameObject()->name() +
                           " needs a child \"Guest\" and a GuestLayer beside it");
        return false;
    }
    guestUI_ = view;
    guestUI_->Init(this);
    exitToken = guestUI_->OnExitState.AddListener([this] { Attack(); });
    orderToken = guestUI_->OnOrder.AddListener([this] { Order(); });
    changeToken = guestUI_->OnChangeStates.AddListener([this](State s) { ChangeState(s); });
    guestUI_->OnCheckOrder = [this] { return CheckOrder(); };
    return true;
}

void GuestController::Start() {
    goldCreator = engine::World::Get().FindWithTag("GoldCreator");
}

void GuestController::OnDestroy() {
    // The managers may already be gone at shutdown, and the view may have been destroyed first;
    // each is checked before it is used.
    if (Managers::Instance()) {
        Managers::Guest().Forget(this);
    }
    if (guestUI_ && guestUI_->IsAlive()) {
        // These listeners and the callback capture a bare `this`, so a view that outlives the
        // controller must not keep them.
        guestUI_->OnExitState.RemoveListener(exitToken);
        guestUI_->OnOrder.RemoveListener(orderToken);
        guestUI_->OnChangeStates.RemoveListener(changeToken);
        guestUI_->OnCheckOrder = nullptr;
    }
}

// The order and patience are rolled before the events and the routine, which use them. The state
// is not touched here; ChangeState, wired to the view's OnChangeStates, sets it.
void GuestController::Spawn(int _index) {
    if (!guestUI_) {
        return;
    }
    guestIndex_ = _index;
    SettingStatus();
    SetVisitData();
    OnRendering.Invoke(guestIndex_);
    OnSpawnUI.Invoke(true);
    engine::StartRoutine(this, SpawnRoutine());
}

void GuestController::SettingStatus() {
    const GameManager& game = Managers::Game();
    const int orderMin = engine::TruncateToInt(game.GetBaseStat(InGame_BaseLabel::OrderMin));
    const int orderMax = engine::TruncateToInt(game.GetBaseStat(InGame_BaseLabel::OrderMax));
    const SaveData* day = game.SaveData();
    // Half of `cartLv` is added to the random order, so orders grow with it; without save data
    // nothing is added.
    orderNum_ = engine::Random::Range(orderMin, orderMax) + (day ? day->cartLv / 2 : 0);

    float goodTime = 0;
    const auto& burns = Managers::Data().InGame_BurnData();
    if (auto good = burns.find(InGame_BurnLabel::Burn_Good); good != burns.end()) {
        goodTime = good->second.minTime;
    }
    // Needs `orderNum_` from above. With a good time of 4 seconds, an order of 5 gives 4 * 5 * 0.7
    // = 14, while an order of 20 gives 56 and is capped at 28. `guestPatientMax` is added after
    // the cap, and is all the patience there is when the burn data has no Burn_Good row.
    waitTimeMax_ =
        std::min(goodTime * static_cast<float>(orderNum_) * 0.7f, kPatienceCap) + game.guestPatientMax;
}

void GuestController::SetVisitData() {
    Managers::Guest().activeGuest.push_back(this);
    if (SaveData* day = Managers::Game().SaveData()) {
        day->guestTotalVisitCount += 1;
    }
}

engine::Routine GuestController::SpawnRoutine() {
    if (OnFadeUI) {
        // Waiting for the fade keeps the guest's patience from running before it is fully in view.
        co_await OnFadeUI(guestIndex_, true, kFadeIn);
    }
    if (OnPatientUI) {
        // Started on the view, not on this object, so StopAllRoutines(this) does not reach it; the
        // handle is kept for StopPatient.
        patientHandle = engine::StartRoutine(guestUI_, OnPatientUI(waitTime, waitTimeMax_));
    }
    Managers::Guest().effects.Call(&GuestEffects::ShowAlarm, Define::AlarmType::Guest_Visit);
}

bool GuestController::CheckTouch(const engine::RaycastHit2D& hit) {
    return hit.transform() == transform();
}

void GuestController::ActiveTouch() {
    if (state != State::IDLE) {
        return;
    }
    PlayEffectSound("SFX/NormalButtonDown");
    // The scale is read before the scale effect starts to change it. A guest at its original size
    // becomes selected; one already enlarged is deselected, so touches toggle.
    SetIsSelect(CheckOriginScale());
    PlayScaleEffect();
    PlayActiveSpeech();
    OnAlphaUI.Invoke(true);
    Managers::Guest().SetActiveGuest(this);
    // The coins of the next hand-over fly from this guest.
    if (goldCreator && rectTrans) {
        goldCreator->transform()->SetPosition(rectTrans->position() + engine::Vector3{0, 2, 0});
    }
}

void GuestController::SetIsSelect(bool value) {
    isSelect = value;
    PlayOutLineFish();
}

void GuestController::PlayOutLineFish() {
    // Old outlines go first on both paths, so selecting again does not pile up a second set and
    // deselecting leaves none.
    for (engine::GameObject* outline : outlineList_) {
        Managers::Resource().Destroy(outline);
    }
    outlineList_.clear();
    if (!isSelect) {
        return;
    }
    GameManager& game = Managers::Game();
    // Asks for outlines 1 to `orderNum_` inclusive, so an order of 3 asks for three; a position
    // that yields none is skipped.
    for (int index = 1; index <= orderNum_; ++index) {
        if (engine::GameObject* outline = game.InputCreatOutline(index)) {
            outlineList_.push_back(outline);
        }
    }
}

void GuestController::PlayScaleEffect() {
    if (OnScaleUI) {
        engine::StartRoutine(this, OnScaleUI(kScaleTime));
    }
}

void GuestController::PlayActiveSpeech() {
    engine::StartRoutine(this, SpeechRoutine());
}

void GuestController::PlayChangeAlpha(bool _isActive) {
    OnAlphaUI.Invoke(_isActive);
}

bool GuestController::CheckOriginScale() const {
    return guestUI_ && guestUI_->CheckOriginScale();
}

Speech* GuestController::targetSpeech() const {
    return targetSpeech_.Get();
}

// Waits as long as the scale effect is given, then lets the size decide: back at the original size
// the bubble goes, otherwise one is made unless it is already there.
engine::Routine GuestController::SpeechRoutine() {
    co_await engine::WaitForSeconds(kSpeechDelay);
    if (CheckOriginScale()) {
        RemoveSpeech();
        co_return;
    }
    if (targetSpeech_) {
        co_return;
    }
    // The bubble layer sits beside the slots, under the same parent as their row.
    engine::GameObject* row = gameObject()->parent();
    // Climbs from the slot to its row and on to the row's parent, allowing for either being
    // absent.
    engine::GameObject* layers = row ? row->parent() : nullptr;
    engine::GameObject* layer = layers ? layers->Find("SpeechLayer") : nullptr;
    if (!layer) {
        engine::log::Error(
            "GuestController: no SpeechLayer beside the guest slots; the order bubble is not shown");
        co_return;
    }
    Speech* speech = Managers::UI().MakeSubItem<Speech>(layer->transform(), "Speech", false);
    if (!speech) {
        co_return;
    }
    speech->gameObject()->SetName("Speech");
    speech->Init(guestIndex_, orderNum_);
    speech->MoveTail(guestUI_);
    targetSpeech_.Reset(speech);
    float boxHeight = 0;
    if (auto* box = gameObject()->GetComponent<engine::BoxCollider2D>()) {
        boxHeight = box->size().y * engine::kPixelsPerUnit;
    }
    // It is the layer that moves, not the bubble. A slot at y 100 with a collider 200 pixels high
    // puts it at 100 + 200 + 250 = 550; without a collider the height counts as 0.
    layer->transform()->SetLocalPosition({-80, transform()->localPosition().y + boxHeight + 250, 0});
}

void GuestController::RemoveSpeech() {
    if (Speech* speech = targetSpeech_.Get()) {
        Managers::Resource().Destroy(speech->gameObject());
    }
    targetSpeech_.Reset();
}

bool GuestController::CheckOrder() const {
    return Managers::Game().CheckOrderNum(orderNum_);
}

// Hands over the order, or whatever the bag holds when it falls short. Gold and experience are
// paid either way; only the booking as success or failure differs. An empty bag or missing save
// data leaves the guest waiting.
void GuestController::Order() {
    GameManager& game = Managers::Game();
    SaveData* day = game.SaveData();
    if (state != State::IDLE || game.burnBag.empty() || !day) {
        return;
    }
    // When an order of 5 is refused by CheckOrderNum with 3 in the bag, n is 3: those 3 are sold,
    // and the visit counts as failed below.
    const int n = game.CheckOrderNum(orderNum_) ? orderNum_ : static_cast<int>(game.burnBag.size());
    const int goldSum = game.OutputBag(n);
    // The bonus is added once per hand-over, not per item, and stays out of the experience, which
    // is worked out from `goldSum`.
    const int totalGold = goldSum + engine::TruncateToInt(game.burnPriceBonus());

    // Looks for the coin source again in case it was not there at Start; if it is still missing,
    // the gold is booked without flying coins.
    if (!goldCreator) {
        Start();
    }
    if (goldCreator) {
        // 15 gold sends 1 coin, 16 sends 4 and 100 sends 25. The coins are for show; the amount
        // itself is booked once below.
        const int coins = totalGold < 16 ? 1 : totalGold / 4;
        for (int i = 0; i < coins; ++i) {
            Managers::Guest().effects.Call(&GuestEffects::CreateGold, goldCreator);
        }
    }
    day->AddBurnGold(totalGold);
    if (GetEffect* effect =
            Managers::UI().MakeSubItem<GetEffect>(guestUI_->GetEffectSpawnPoint(), "GetEffect", false)) {
        effect->Play(totalGold);
    }
    if (GiveEffect* effect =
            Managers::UI().MakeSubItem<GiveEffect>(guestUI_->GiveEffectSpawnPoint(), "GiveEffect", false)) {
        effect->Play();
    }
    Managers::Guest().effects.Call(&GuestEffects::RaiseExp);
    // `cartExpBonus` is a percentage on top of the gold: 100 with a `goldSum` of 25 gives 25 + 25
    // = 50. Fractions are dropped before the sum is added.
    day->cartExp += static_cast<float>(engine::TruncateToInt(
        game.cartExpBonus / 100 * static_cast<float>(goldSum) + static_cast<float>(goldSum)));

    if (n == orderNum_) {
        SetSuccessData();
    } else {
        SetFailedData();
    }
    Respawn();
}

// The view's exit listener lands here. It shares the IDLE check with Order, so whichever comes
// first ends the visit and it is booked once.
void GuestController::Attack() {
    if (state != State::IDLE) {
        return;  // a guest on its way out books nothing more
    }
    state = State::ATTACK;
    SetFailedData();
    Respawn();
}

void GuestController::ChangeState(State s) {
    state = s;
}

void GuestController::RefreshUI() {
    OnCheckOrderUI.Invoke();
}

// Relies on Order having checked the save data. `burnTotalSellCount` grows here alone, so a short
// hand-over adds nothing to it.
void GuestController::SetSuccessData() {
    GameManager& game = Managers::Game();
    SaveData* day = game.SaveData();
    day->guestSuccessCount += 1;
    day->burnTotalSellCount += orderNum_;
    ShowTimeBonus(game.successTime, true);
    day->AddOpenTime(game.successTime);
    day->AddTotalOpenTime(game.successTime);
}

// Checks the save data itself because Attack calls it without doing so; with none, nothing is
// booked or shown, but Respawn still follows. The time is subtracted from the day, while the
// floater gets the positive amount with a false flag.
void GuestController::SetFailedData() {
    GameManager& game = Managers::Game();
    SaveData* day = game.SaveData();
    if (!day) {
        return;
    }
    day->guestFailCount += 1;
    day->AddOpenTime(-game.failedTime);
    day->AddTotalOpenTime(-game.failedTime);
    ShowTimeBonus(game.failedTime, false);
    Managers::Guest().effects.Call(&GuestEffects::ShowFailed);
}

// Deselecting also destroys the order's outlines. The guest leaves `activeGuest` here, before
// RespawnRoutine refreshes the guest count and picks the active guest.
void GuestController::SetExitData() {
    waitTime = 0;
    SetIsSelect(false);
    std::erase(Managers::Guest().activeGuest, this);
}

void GuestController::StopPatient() {
    engine::StopRoutine(patientHandle);
    patientHandle = {};
}

// The common end of a visit. The state changes first, so touches, orders and attacks are refused
// while the guest fades out.
void GuestController::Respawn() {
    state = State::RESPAWN;
    SetExitData();
    // The count ends with the guest's stay, not with its fade: a served guest cannot run out of
    // patience on its way out.
    StopPatient();
    OnRendering.Invoke(guestIndex_);
    // Must precede the new routine, which would otherwise be stopped with the rest. It also ends a
    // speech routine still in its delay, so no bubble appears over a leaving guest.
    engine::StopAllRoutines(this);
    engine::StartRoutine(this, RespawnRoutine());
}

engine::Routine GuestController::RespawnRoutine() {
    // The bubble goes before the fade; the count, the active guest, the spawn event and the exit
    // alarm wait until the guest has faded.
    RemoveSpeech();
    if (OnFadeUI) {
        co_await OnFadeUI(guestIndex_, false, kFadeOut);
    }
    GuestManager& guests = Managers::Guest();
    guests.RefreshGuestCountUI();
    guests.SetActiveGuest();
    OnSpawnUI.Invoke(false);
    guests.effects.Call(&GuestEffects::ShowAlarm, Define::AlarmType::Guest_Exit);
}
