/*
 * Holds the running state of a business day and turns the balance tables, the repair skills and
 * the picked cart skills into the stats the day is played with. Init needs the day's record, the
 * daily record and the title data to be set beforehand; it zeroes the stats, adds each source on
 * top, restores the shelf and grill, then enters the sequence. ChangeSequence drives the time
 * scale and popups from there, and some states move straight on to another. Wallet changes notify
 * subscribed handlers, while shelf work, screens and services are reached through calls_.
 */
#include "game/state/GameManager.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/text/NetFormat.h"
#include "engine/time/LocalClock.h"
#include "engine/time/Time.h"
#include "game/data/DataManager.h"
#include "game/state/GameCalls.h"
#include "game/state/ISkillHandler.h"

namespace {

// Takes both numbers as finished text, so integer and float stats share one log layout and only
// the percent sign varies.
void LogStat(std::string_view title, const std::string& applied, const std::string& total, bool percent) {
    const char* unit = percent ? "%" : "";
    engine::log::Info(title);
    engine::log::Info("적용값 : " + applied + unit);
    engine::log::Info("최종 능력치 : " + total + unit);
}

// Adds before logging, so the second figure is the new total; a negative v lowers the stat.
void AddFloatStat(float& stat, float v, std::string_view title, bool percent = false) {
    stat += v;
    LogStat(title, engine::FloatText(v), engine::FloatText(stat), percent);
}

void LogWallet(std::string_view title, std::string_view totalLabel, int64_t used, int64_t total) {
    engine::log::Info(title);
    engine::log::Info(engine::Format("사용 : {0}", used));
    engine::log::Info(engine::Format("{0} : {1}", totalLabel, total));
}

}  // namespace

void GameManager::InputCreate(Define::BurnState s, int count) {
    calls_.shelf.Call(&GameShelf::Fly, s, count);
}

// Init restores a stored shelf through this overload, one pastry at a time, because it places
// directly instead of launching flying pastries.
void GameManager::InputCreate(Define::BurnState s) {
    calls_.shelf.Call(&GameShelf::Place, s);
}

int GameManager::OutputBag(int count) {
    return calls_.shelf.Call(&GameShelf::OutputBag, count);
}

engine::GameObject* GameManager::InputCreatOutline(int index) {
    return calls_.shelf.Call(&GameShelf::InputCreatOutline, index);
}

int GameManager::GetCleanerTargetCount() const {
    return calls_.shelf.Call(&GameShelf::GetCleanerTargetCount);
}

// Takes ownership and destroys the record held before. Passing null leaves the game without a day,
// so the owner is set only on a real record.
void GameManager::SetSaveData(std::unique_ptr<::SaveData> record) {
    saveData = std::move(record);
    if (saveData) {
        saveData->SetOwner(this);
    }
}

const char* GameManager::SequenceName(GameSequence s) {
    switch (s) {
        case GameSequence::Server:
            return "Server";
        case GameSequence::Open:
            return "Open";
        case GameSequence::Close:
            return "Close";
        case GameSequence::Pause:
            return "Pause";
        case GameSequence::Levelup:
            return "Levelup";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "Server";
}

// A missing table and a missing label both read as 0, so the stat built from it simply gets no
// base amount.
float GameManager::GetBaseStat(InGame_BaseLabel label) const {
    if (!data) {
        return 0;
    }
    auto it = data->InGame_BaseData().find(label);
    return it == data->InGame_BaseData().end() ? 0 : it->second;
}

// With a power of 0.02 at level 3 the result is 0.06, or 6 when isFixed, which suits the stats
// kept in percent. A skill absent from either the daily record or the title data contributes 0.
float GameManager::GetRepairStat(Title_SkillLabel label, bool isFixed) const {
    if (!gameData || !data) {
        return 0;
    }
    auto level = gameData->repairSkillDict.find(static_cast<int>(label));
    auto skill = data->Title_SkillData().find(label);
    if (level == gameData->repairSkillDict.end() || skill == data->Title_SkillData().end()) {
        return 0;
    }
    float value = skill->second.power * static_cast<float>(level->second);
    return isFixed ? value * 100 : value;
}

// Handlers run only when the balance differs, but the lobby's count is refreshed even for an
// unchanged value.
void GameManager::SetFireGas(int64_t v) {
    if (fireGas_ != v) {
        fireGas_ = v;
        RaiseRefreshUI();
    }
    // The lobby's count follows; no lobby on show, no count to refresh.
    if (calls_.screens.Call(&GameScreens::CurrentSceneName).find("Lobby") != std::string::npos) {
        // The scene name alone is not enough: it can name the lobby while no lobby view is on
        // show.
        if (LobbyGas* lobby = calls_.lobby.OnShow()) {
            lobby->SettingGasCount();
        }
    }
}

void GameManager::SetBurnGold(int64_t v) {
    if (burnGold_ != v) {
        burnGold_ = v;
        RaiseRefreshUI();
    }
}

void GameManager::SetBurnGem(int64_t v) {
    if (burnGem_ != v) {
        burnGem_ = v;
        RaiseRefreshUI();
    }
}

// Adds a signed amount, so spending passes a negative v. Unlike SetBurnGold it notifies the
// handlers even when v is 0.
void GameManager::AddBurnGold(int64_t v) {
    burnGold_ += v;
    RaiseRefreshUI();
    LogWallet("== 붕어금화 ==", "최종 붕어금화", v, burnGold_);
}

void GameManager::AddBurnGem(int64_t v) {
    burnGem_ += v;
    RaiseRefreshUI();
    LogWallet("== 붕어보석 ==", "최종 붕어보석", v, burnGem_);
}

void GameManager::AddFireGas(int64_t v) {
    fireGas_ += v;
    RaiseRefreshUI();
    LogWallet("== 화력가스 ==", "최종 화력가스", v, fireGas_);
}

int GameManager::AddRefreshUI(DelegateRefreshUI handler) {
    // Tokens count up from 1 and are not handed out again after removal, so a stale token cannot
    // remove someone else's handler.
    int token = nextRefreshToken++;
    refreshHandlers.emplace_back(token, std::move(handler));
    return token;
}

void GameManager::RemoveRefreshUI(int token) {
    // An unknown token removes nothing, and the remaining handlers keep their calling order.
    std::erase_if(refreshHandlers, [token](const auto& h) { return h.first == token; });
}

void GameManager::RaiseRefreshUI() {
    // A handler may unsubscribe itself, so walk a copy.
    auto handlers = refreshHandlers;
    // Because the walk uses the copy, a handler removed by another one during this round is still
    // called once more, and one added during it waits for the next round.
    for (auto& [token, handler] : handlers) {
        // Calling an empty std::function would throw, so a subscription without a target is passed
        // over.
        if (handler) {
            handler();
        }
    }
}

void GameManager::AddHeatPushIncrease(float v) {
    AddFloatStat(heatPushIncrease, v, "== 화력 상승량 ==");
}
void GameManager::AddHeatPerDecrease(float v) {
    AddFloatStat(heatPerDecrease, v, "== 화력 감소량 ==");
}
void GameManager::AddGuestPatientMax(float v) {
    AddFloatStat(guestPatientMax, v, "== 손님 인내시간 보너스 ==");
}
void GameManager::AddGuestVisitDelay(float v) {
    AddFloatStat(guestVisitDelay, v, "== 손님 방문시간 보너스 ==");
}

// The bonus arrives in whole units but is stored as a float, hence the separate conversion instead
// of AddFloatStat.
void GameManager::AddBurnPriceBonus(int v) {
    burnPriceBonus_ += static_cast<float>(v);
    LogStat("== 붕어빵 판매금액 보너스 ==", std::to_string(v), engine::FloatText(burnPriceBonus_), false);
}

void GameManager::AddBurnCookTimeBonus(float v) {
    AddFloatStat(burnCookTimeBonus, v, "== 붕어빵 익는시간 보너스 ==");
}
void GameManager::AddBurnExcellent(float v) {
    AddFloatStat(burnExcellent_, v, "== 붕어빵 대성공 확률 ==", true);
}
void GameManager::AddCartExpBonus(float v) {
    AddFloatStat(cartExpBonus, v, "== 경험치 상승량 보너스 ==", true);
}
void GameManager::AddBurnDouble(float v) {
    AddFloatStat(burnDouble, v, "== 붕어빵 2개 생성 확률 ==", true);
}
void GameManager::AddBurnSuccess(float v) {
    AddFloatStat(burnSuccess, v, "== 붕어빵 즉시 완성 확률 ==", true);
}
void GameManager::AddGuestPatientPerDecrease(float v) {
    AddFloatStat(guestPatientPerDecrease, v, "== 손님 인내시간 감소량 ==");
}
void GameManager::AddCartHeat(float v) {
    AddFloatStat(cartHeat_, v, "== 초기 화력값 ==");
}

// Replaces the limit instead of adding to it, so the applied value and the total in the log are
// the same number.
void GameManager::SetCartHeatLimit(float v) {
    cartHeatLimit_ = v;
    LogStat("== 화력 최저값 ==", engine::FloatText(v), engine::FloatText(cartHeatLimit_), false);
}

void GameManager::AddCartHeatLimit(float v) {
    AddFloatStat(cartHeatLimit_, v, "== 화력 최저값 ==");
}
void GameManager::AddFinalBonus(float v) {
    AddFloatStat(finallyResult, v, "== 최종 정산 보너스 ==", true);
}
void GameManager::AddSuccessTimeBonuss(float v) {
    AddFloatStat(successTime, v, "== 주문 성공 영업시간 보너스 ==");
}
void GameManager::AddFailedTimeBonus(float v) {
    AddFloatStat(failedTime, v, "== 주문 실패 영업시간 보너스 ==");
}

void GameManager::AddCleanerPrice(int v) {
    cleanerPrice_ += v;
    LogStat("== 재고정리 가격 ==", std::to_string(v), std::to_string(cleanerPrice_), false);
}

// isInit holds back the counter on the roof while Init is still building the day; later changes
// show at once.
void GameManager::AddGuestWaitMax(int v, bool isInit) {
    guestWaitMax_ += v;
    LogStat("== 웨이팅 최대 손님수 ==", std::to_string(v), std::to_string(guestWaitMax_), false);
    if (!isInit) {
        RefreshWaitCounter();
    }
}

void GameManager::AddGuestWait(int v, bool isInit) {
    guestWait_ += v;
    if (!isInit) {
        RefreshWaitCounter();
    }
}

void GameManager::RefreshWaitCounter() {
    // Only the roof shows the counter; without a game screen there is nothing to refresh.
    if (HudRoof* roof = calls_.roof.OnShow()) {
        // The line against its capacity; the guests at the counter are not in the line.
        roof->RefreshWaitUI(guestWait_, guestWaitMax_);
    }
}

// For 125.7 the loop takes off 60 twice, leaving 5.7, and the answer is {2, 5}. Exactly 60 gives
// {1, 0}.
std::array<int, 2> GameManager::GetTimes(float t) {
    int minutes = 0;
    while (t >= 60) {
        t -= 60;
        ++minutes;
    }
    return {minutes, engine::TruncateToInt(t)};
}

float GameManager::GetDateTime() const {
    if (!gameData) {
        return 0;
    }
    return static_cast<float>(engine::LocalClock::Now().SecondsSince(gameData->laterDate));
}

// Init builds the stats by adding, so they must start from 0: without this, a base value of 10
// would read 20 after a second day. The wallet is left alone, and the shelf queue is emptied
// before Init refills it from the record.
void GameManager::ClearStatus() {
    finallyResult = failedTime = successTime = burnSuccess = burnDouble = cartExpBonus = 0;
    heatPushIncrease = heatPerDecrease = guestPatientPerDecrease = guestPatientMax = guestVisitDelay = 0;
    burnCookTimeBonus = 0;
    burnPriceBonus_ = burnExcellent_ = cartHeat_ = cartHeatLimit_ = 0;
    guestWait_ = guestWaitMax_ = cleanerPrice_ = 0;
    burnBag.clear();
    // The day's four counters stay: a new day's record starts them at 0, and a day continued
    // after a restart must keep the guests and sales it had already counted.
}

bool GameManager::Init() {
    // Checked before anything is cleared, so a refused start leaves the current stats and sequence
    // as they were.
    if (!saveData || !gameData || !data || !data->IsComplete()) {
        engine::log::Error(
            "GameManager.Init: the day cannot start without the day's record, the daily record and complete "
            "title data");
        return false;
    }
    using B = InGame_BaseLabel;
    using T = Title_SkillLabel;
    // R gives a skill's plain amount and Rf the same amount times 100, for the stats logged in
    // percent.
    auto R = [this](T t) { return GetRepairStat(t, false); };
    auto Rf = [this](T t) { return GetRepairStat(t, true); };

    ClearStatus();
    engine::log::Info("############ 초기 능력치 적용 시작 ############");
    AddHeatPushIncrease(GetBaseStat(B::HeatIncrease));
    AddHeatPerDecrease(GetBaseStat(B::HeatPerSecond));
    AddGuestWaitMax(engine::TruncateToInt(GetBaseStat(B::GuestWaitCount)), true);
    AddGuestPatientMax(GetBaseStat(B::GuestPatientBonus) + R(T::TitleSkill_0));
    // The skill's amount is subtracted because a smaller delay is the benefit: a base of 5 with a
    // skill amount of 1.5 gives 3.5. The cooking time below works the same way.
    AddGuestVisitDelay(GetBaseStat(B::GuestVisitDelay) - R(T::TitleSkill_7));
    // Truncated after the sum, so fractions from both sources count together: 10.6 + 0.6 gives 11,
    // where truncating each first would give 10.
    AddBurnPriceBonus(engine::TruncateToInt(GetBaseStat(B::BurnPriceBonus) + R(T::TitleSkill_14)));
    AddBurnCookTimeBonus(GetBaseStat(B::BurnTimeBonus) - R(T::TitleSkill_13));
    AddBurnExcellent(GetBaseStat(B::BurnExcellent) + Rf(T::TitleSkill_4));
    AddCartExpBonus(GetBaseStat(B::CartExpBonus) + Rf(T::TitleSkill_12));
    AddBurnDouble(GetBaseStat(B::BurnDouble) + Rf(T::TitleSkill_10));
    AddBurnSuccess(GetBaseStat(B::BurnSuccess) + Rf(T::TitleSkill_9));
    AddGuestPatientPerDecrease(GetBaseStat(B::GuestPatientPerSecond));
    AddCartHeat(GetBaseStat(B::HeatDefault) + R(T::TitleSkill_2));
    // ClearStatus has already zeroed this limit; the call also puts its starting value into the
    // log.
    SetCartHeatLimit(0);
    AddFinalBonus(Rf(T::TitleSkill_1));
    AddSuccessTimeBonuss(GetBaseStat(B::OrderSuccess) + R(T::TitleSkill_6));
    // The repair shop sells title skill 8 as an upgrade, so its levels shorten the open time lost
    // per failed guest rather than lengthen it.
    AddFailedTimeBonus(GetBaseStat(B::OrderFailed) - R(T::TitleSkill_8));
    AddCleanerPrice(engine::TruncateToInt(GetBaseStat(B::CleanerSale)));

    // Cart skills come after the base and repair amounts because ClearStatus would wipe anything
    // applied earlier.
    if (!saveData->selectSkillDict.empty()) {
        const int count = static_cast<int>(data->InGame_CartSkillData().size());
        // Walks the labels from 0 upward, so skills are applied in label order whatever order they
        // were picked in. This relies on the table's labels running from 0 without gaps, since the
        // lookup below uses at().
        for (int k = 0; k < count; ++k) {
            auto level = saveData->selectSkillDict.find(k);
            if (level == saveData->selectSkillDict.end() || level->second <= 0) {
                continue;
            }
            std::unique_ptr<ISkillHandler> handler = calls_.services.Call(&DayServices::SkillHandler, k);
            if (!handler) {
                continue;
            }
            // The handler computes its amounts from this record, so it must be bound before
            // AllActivate.
            handler->SetSkill(data->InGame_CartSkillData().at(static_cast<InGame_CartSkillLabel>(k)));
            handler->AllActivate();
        }
    }
    engine::log::Info("############ 초기 능력치 적용 종료 ############");
    // A day resumed from its checkpoint: the shelf and the grill as they were, and the clock on
    // screen from the first frame (a pending pick stops it before it would tick).
    for (int state : saveData->shelf) {
        // The shelf is stored as plain integers; the range test keeps a value outside VLOW to
        // EXCELLENT from being cast to a pastry state.
        if (state >= static_cast<int>(Define::BurnState::VLOW) &&
            state <= static_cast<int>(Define::BurnState::EXCELLENT)) {
            InputCreate(static_cast<Define::BurnState>(state));
        }
    }
    calls_.services.Call(&DayServices::RestoreGrill, saveData->pans);
    if (HudRoof* roof = calls_.roof.OnShow()) {
        roof->RefreshTimerUI();
    }
    if (saveData->IsOpenTimeSpent()) {
        // A stored day whose time ran out (the game was closed on its receipt) goes straight back
        // to that receipt; opening it would only end it again at 00:00.
        ChangeSequence(GameSequence::Close);
        return true;
    }
    // The day may not stay in Open: picks still pending in the record lead on to the skill
    // selection.
    ChangeSequence(GameSequence::Open);
    return true;
}

// The state is stored before its action runs, because Open and LevelUp can call back into this
// method. With two picks pending, Open enters Levelup from inside the switch and Levelup is the
// final state; storing after the switch would overwrite it with Open.
void GameManager::ChangeSequence(GameSequence s) {
    sequence_ = s;
    engine::log::Info(engine::Format("게임 상태 : {0}", SequenceName(s)));
    switch (s) {
        case GameSequence::Server:
            // Pause, Close and Levelup leave time stopped, so leaving the day must start it again
            // for the next screen.
            engine::Time::SetTimeScale(1);
            // The day's screen is going: its pastries go with it.
            burnBag.clear();
            break;
        case GameSequence::Open:
            Open();
            break;
        case GameSequence::Close:
            Receipt();
            break;
        case GameSequence::Pause:
            engine::Time::SetTimeScale(0);
            break;
        case GameSequence::Levelup:
            LevelUp();
            break;
    }
}

// Also the way back from a pause or a selection: time runs again, and if picks remain the next
// selection follows at once.
void GameManager::Open() {
    engine::Time::SetTimeScale(1);
    if (saveData && saveData->selectCount > 0) {
        ChangeSequence(GameSequence::Levelup);
    }
}

void GameManager::Receipt() {
    // The advert plays only once the open time has reached this delay: with a delay of 60, a day
    // at 59 goes straight to the receipt. Without title data the delay is 0.
    const float adDelay = data ? data->TitleValue(Label_TitleData::Receipt_AD_Delay) : 0;
    if (saveData && saveData->totalOpenTime >= adDelay) {
        calls_.services.Call(&DayServices::PlayAd, Define::ADType::Interstitial);
    }
    engine::Time::SetTimeScale(0);
    calls_.screens.Call(&GameScreens::ShowPopup, "Popup_Receipt");
}

void GameManager::LevelUp() {
    engine::Time::SetTimeScale(0);
    // Picks still pending (the repair shop's free picks at the start of a day) are kept; each
    // pick takes one.
    if (saveData) {
        // An ordinary level-up arrives with 0 and becomes one pick; three pending picks stay
        // three.
        saveData->selectCount = std::max(saveData->selectCount, 1);
    }
    // With every skill at its maximum there is nothing to offer: the level counts, and the day
    // goes on without a selection.
    if (calls_.services.Call(&DayServices::OfferableSkillCount) <= 0) {
        engine::log::Warning("선택할 수 있는 스킬이 없습니다.");
        if (saveData) {
            // Open returns to Levelup while the count is above 0, so clearing it first is what
            // ends the round trip between the two.
            saveData->selectCount = 0;
        }
        ChangeSequence(GameSequence::Open);
        return;
    }
    calls_.screens.Call(&GameScreens::ShowPopup, "Popup_Select");
}

void GameManager::ChangeScene(Define::Scene scene) {
    calls_.services.Call(&DayServices::SetBackendScene, scene);
    calls_.screens.Call(&GameScreens::ChangeScene, scene);
}

// An existing record is kept, so a day in progress survives this call; a new one is built only
// when there is none and the title data is loaded.
void GameManager::InitSaveData() {
    if (saveData) {
        return;
    }
    engine::log::Warning("저장된 게임 데이터가 없습니다.");
    engine::log::Warning("새로운 게임 데이터를 갱신합니다.");
    if (!data) {
        engine::log::Error("GameManager.InitSaveData: no title data");
        return;
    }
    // Goes through SetSaveData so the new record also gets its owner.
    SetSaveData(std::make_unique<::SaveData>(true, *data, *this));
}

void GameManager::ClearGame() {
    engine::log::Warning("진행된 데이터가 모두 소멸합니다.");
    // Copied out before the reset destroys the record that holds it.
    const std::string dayId = saveData ? saveData->dayId : std::string();
    saveData.reset();
    // With no record, or one without an id, the service is not called, so a second ClearGame has
    // nothing to abandon.
    if (!dayId.empty()) {
        calls_.services.Call(&DayServices::AbandonDay, dayId);
    }
}

// Init reads both fields back when the day resumes: the shelf pastry by pastry, the pans through
// RestoreGrill. Server counts as outside the day because entering it empties the shelf queue.
void GameManager::CaptureDay() {
    // Only a day on the game screen has a shelf and a grill; outside it the record keeps what
    // its last capture saw.
    if (!saveData || sequence_ == GameSequence::Server || !calls_.shelf.IsBound()) {
        return;
    }
    saveData->shelf = calls_.shelf.Call(&GameShelf::States);
    saveData->pans = calls_.services.Call(&DayServices::GrillState);
}
