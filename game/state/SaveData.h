#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DataManager;
class GameManager;

/// The progress record of one business day, stored as JSON under the player-data key "SaveData".
class SaveData {
public:
    /// The empty record (reading JSON starts from it): no skills, everything zero.
    SaveData() = default;
    /// A new day's record: every cart skill at level 0, level 1, the first experience goal, the
    /// day's open time and the free selections, redraws and picks of the repair-shop levels.
    /// `game` supplies those levels; the flag changes nothing.
    SaveData(bool _isFirst, const DataManager& data, const GameManager& game);

    /// The JSON text, members in field order.
    std::string ToJson() const;
    /// Reads a stored record. None with `error` empty for the literal null (no record stored);
    /// none with `error` set for anything that is not a sound record. Never a half-read record.
    static std::optional<SaveData> FromJson(std::string_view json, std::string& error);

    void SetOpenTime(float v);
    /// Adds to the open time, raises the open-time warnings and refreshes the timer text.
    void AddOpenTime(float v);
    void AddTotalOpenTime(float v);
    void AddBurnGold(int v);
    void AddCartLevel(int v);
    void UpperSkillCount(int index);
    void ClearCount();
    void AddTotalCount(int v) { guestTotalVisitCount += v; }
    void AddSuccessCount(int v) { guestSuccessCount += v; }
    void AddFailCount(int v) { guestFailCount += v; }
    void AddBurnSellCount(int v) { burnTotalSellCount += v; }
    void AddRefreshCount(int v) { refreshCount += v; }
    void AddSelectCount(int v) { selectCount += v; }
    void AddCartExp(float v) { cartExp += v; }
    void SetSelectCount(int v) { selectCount = v; }
    void SetCartExp(float v) { cartExp = v; }
    void SetCartExpMax(float v) { cartExpMax = v; }
    void SetBoostMode(bool v) { boostMod = v; }
    /// The day's open time has run out: all that is left of it is its receipt.
    bool IsOpenTimeSpent() const { return openTime <= 0; }

    /// The game state that the rush warning reads (line capacity, waiting and active guests).
    /// Set by `GameManager` when it takes the record.
    void SetOwner(const GameManager* game) { owner = game; }

    template <class Visitor>
    void Visit(Visitor& v) {
        v("selectSkillDict", selectSkillDict);
        v("cartLvMax", cartLvMax);
        v("cartLv", cartLv);
        v("cartExpMax", cartExpMax);
        v("cartExp", cartExp);
        v("openTime", openTime);
        v("guestTotalVisitCount", guestTotalVisitCount);
        v("guestSuccessCount", guestSuccessCount);
        v("guestFailCount", guestFailCount);
        v("burnTotalSellCount", burnTotalSellCount);
        v("burnGold", burnGold);
        v("refreshCount", refreshCount);
        v("pickCount", pickCount);
        v("selectCount", selectCount);
        v("totalOpenTime", totalOpenTime);
        v("refreshCount_AD", refreshCount_AD);
        v("boostMod", boostMod);
        v("isTimeCheck", isTimeCheck);
        v("dayId", dayId);
        v("pendingPick", pendingPick);
        v("shelf", shelf);
        v("pans", pans);
    }

    std::map<int, int> selectSkillDict;
    int cartLvMax = 0;
    int cartLv = 0;
    float cartExpMax = 0;
    float cartExp = 0;
    float openTime = 0;
    int guestTotalVisitCount = 0;
    int guestSuccessCount = 0;
    int guestFailCount = 0;
    int burnTotalSellCount = 0;
    int burnGold = 0;
    int refreshCount = 0;
    int pickCount = 0;
    int selectCount = 0;
    float totalOpenTime = 0;
    int refreshCount_AD = 0;
    bool boostMod = false;
    bool isTimeCheck = false;
    /// The service's name of this business day (its start's answer); every checkpoint, the
    /// abandon and the settlement name it. Empty in the tutorial, which the service does not hold.
    std::string dayId;
    /// The cart skills (by index) of the level-up offer on screen, in box order; empty while none
    /// is. A day resumed with a pick pending offers these same cards again.
    std::vector<int> pendingPick;
    /// The pastries on the shelf as bake states (`Define::BurnState`), oldest first, as of the
    /// last checkpoint.
    std::vector<int> shelf;
    /// The grill as of the last checkpoint: two numbers per pan, in pan order: its pastry's bake
    /// state (`Define::BurnState`; NONE for an empty pan) and the pastry's bake time in
    /// milliseconds of game time.
    std::vector<int> pans;

private:
    const GameManager* owner = nullptr;
};
