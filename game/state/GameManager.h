#pragma once

#include <cstdint>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/RingQueue.h"
#include "engine/time/DateTime.h"
#include "game/data/Labels.h"
#include "game/state/Define.h"
#include "game/state/GameData.h"
#include "game/state/SaveData.h"

class DataManager;
struct GameCalls;
class ShelfCarpcake;
namespace engine {
class GameObject;
}

/// The game's state: the wallet as the backend last reported it, the two records, the game sequence
/// and the day's derived stats.
class GameManager {
public:
    enum class GameSequence { Server = 0, Open = 1, Close = 2, Pause = 3, Levelup = 4 };
    using DelegateRefreshUI = std::function<void()>;

    /// `calls` is the root's set (a test's own in tests); the game reaches screens and managers
    /// above it only through these.
    explicit GameManager(GameCalls& calls) : calls_(calls) {}
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    GameCalls& calls() const { return calls_; }

    /// The title-data tables that the stats are built from. Set once by `Managers`.
    void SetDataManager(const DataManager* dataManager) { data = dataManager; }
    const DataManager* GetDataManager() const { return data; }

    // Records.
    ::GameData* GameData() const { return gameData.get(); }
    ::SaveData* SaveData() const { return saveData.get(); }
    void SetGameData(std::unique_ptr<::GameData> record) { gameData = std::move(record); }
    void SetSaveData(std::unique_ptr<::SaveData> record);

    GameSequence sequence() const { return sequence_; }
    static const char* SequenceName(GameSequence s);

    // Reading the balance values.
    float GetBaseStat(InGame_BaseLabel label) const;
    /// Level × power of a title skill, × 100 when `isFixed`. 0 without a loaded daily record.
    float GetRepairStat(Title_SkillLabel label, bool isFixed) const;

    // Wallet: the balances the service last answered, in its 64-bit units.
    /// A balance as the service answered it; the wallet's views refresh.
    void SetBurnGold(int64_t v);
    void SetBurnGem(int64_t v);
    void SetFireGas(int64_t v);
    void SetFireGasMax(int64_t v) { fireGasMax = v; }
    void SetFireGasTimer(float v) { fireGasTimer_ = v; }
    void AddBurnGold(int64_t v);
    void AddBurnGem(int64_t v);
    void AddFireGas(int64_t v);
    void AddFireGasTimer(float v) { fireGasTimer_ += v; }
    int64_t fireGas() const { return fireGas_; }
    int64_t burnGold() const { return burnGold_; }
    int64_t burnGem() const { return burnGem_; }
    float fireGasTimer() const { return fireGasTimer_; }

    /// `OnRefreshUI` subscription; answers a token for `RemoveRefreshUI`.
    int AddRefreshUI(DelegateRefreshUI handler);
    void RemoveRefreshUI(int token);
    /// Handlers subscribed to `OnRefreshUI` now.
    size_t RefreshHandlerCount() const { return refreshHandlers.size(); }

    // Derived-stat operations; each logs its title line, the applied value and the new total.
    void AddHeatPushIncrease(float v);
    void AddHeatPerDecrease(float v);
    void AddGuestPatientMax(float v);
    void AddGuestVisitDelay(float v);
    void AddBurnPriceBonus(int v);
    void AddBurnCookTimeBonus(float v);
    void AddBurnExcellent(float v);
    void AddCartExpBonus(float v);
    void AddBurnDouble(float v);
    void AddBurnSuccess(float v);
    void AddGuestPatientPerDecrease(float v);
    void AddCartHeat(float v);
    void SetCartHeatLimit(float v);
    void AddCartHeatLimit(float v);
    void AddFinalBonus(float v);
    void AddSuccessTimeBonuss(float v);
    void AddFailedTimeBonus(float v);
    void AddCleanerPrice(int v);
    void AddGuestWaitMax(int v, bool isInit);
    void AddGuestWait(int v, bool isInit);
    /// The heat slider's write-back; no log.
    void SetCartHeat(float v) { cartHeat_ = v; }

    float burnPriceBonus() const { return burnPriceBonus_; }
    float burnExcellent() const { return burnExcellent_; }
    int guestWait() const { return guestWait_; }
    int guestWaitMax() const { return guestWaitMax_; }
    float cartHeat() const { return cartHeat_; }
    float cartHeatLimit() const { return cartHeatLimit_; }
    int cleanerPrice() const { return cleanerPrice_; }

    static bool CheckOverValue(int a, int b) { return a > b; }
    static bool CheckOverValue(float a, float b) { return a > b; }
    static bool CheckEqualOverValue(int a, int b) { return a >= b; }
    static bool CheckEqualOverValue(float a, float b) { return a >= b; }

    /// [whole minutes, remaining seconds truncated] of a timer; a negative t gives [0, trunc(t)].
    static std::array<int, 2> GetTimes(float t);
    /// Seconds from `GameData.laterDate` to now (0 without a daily record).
    float GetDateTime() const;

    // Shelf: the finished pastries, oldest first; the grill's shelf (`GameShelf`) does the work.
    /// `count` flying pastries of state `s` from the pastry source; each lands on the shelf.
    void InputCreate(Define::BurnState s, int count);
    /// One pastry of state `s` straight onto the shelf, with the shelf count refreshed.
    void InputCreate(Define::BurnState s);
    /// Takes `count` pastries off the front of the shelf and answers what they sell for. Asking for
    /// more than the shelf holds takes what there is (logged as an error).
    int OutputBag(int count);
    /// The shelf holds at least `n` pastries.
    bool CheckOrderNum(int n) const { return static_cast<int>(burnBag.size()) >= n; }
    /// A marker for the pastry that would be handed over `index`-th (1 = the oldest) under the
    /// outline row, or a GOOD marker when the shelf holds fewer. The caller keeps and destroys it.
    engine::GameObject* InputCreatOutline(int index);
    /// Shelf pastries that the settlement buys back (GOOD and EXCELLENT).
    int GetCleanerTargetCount() const;

    /// Starts a business day: rebuilds every derived stat, re-applies the day's cart skills and opens
    /// the day. Answers false (and changes nothing) when the records or the title data are missing.
    bool Init();
    void ChangeSequence(GameSequence s);
    void ChangeScene(Define::Scene scene);
    void InitSaveData();
    /// Leaves the day unpaid: the record goes, and the service is asked to close the day.
    void ClearGame();
    /// Writes the shelf and the grill into the day's record (what a checkpoint carries).
    void CaptureDay();

    // Public stats and state, written directly by other parts of the game.
    /// The calendar day on which the lobby last opened the attendance calendar by itself: once a
    /// day, so a return from the day's cash-up does not bring it back over the lobby.
    std::optional<engine::DateTime> attendanceOfferedOn;
    int64_t fireGasMax = 0;
    float finallyResult = 0;
    float failedTime = 0;
    float successTime = 0;
    float burnSuccess = 0;
    float burnDouble = 0;
    float cartExpBonus = 0;
    float heatPushIncrease = 0;
    float heatPerDecrease = 0;
    float guestPatientPerDecrease = 0;
    float guestPatientMax = 0;
    float guestVisitDelay = 0;
    float burnCookTimeBonus = 0;
    engine::RingQueue<ShelfCarpcake*> burnBag;

private:
    void ClearStatus();
    void RaiseRefreshUI();
    void RefreshWaitCounter();
    void Open();
    void Receipt();
    void LevelUp();

    GameCalls& calls_;
    const DataManager* data = nullptr;
    std::unique_ptr<::GameData> gameData;
    std::unique_ptr<::SaveData> saveData;
    GameSequence sequence_ = GameSequence::Server;

    int64_t fireGas_ = 0;
    int64_t burnGold_ = 0;
    int64_t burnGem_ = 0;
    float fireGasTimer_ = 0;

    float burnPriceBonus_ = 0;
    float burnExcellent_ = 0;
    int guestWait_ = 0;
    int guestWaitMax_ = 0;
    float cartHeat_ = 0;
    float cartHeatLimit_ = 0;
    int cleanerPrice_ = 0;

    std::vector<std::pair<int, DelegateRefreshUI>> refreshHandlers;
    int nextRefreshToken = 1;
};
