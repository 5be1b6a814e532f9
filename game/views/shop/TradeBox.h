#pragma once

#include <string>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"
#include "game/economy/ADManager.h"
#include "game/present/UI_Base.h"
#include "game/state/Define.h"

namespace engine {
class GameObject;
}

/// One fire-gas trade (gold, gems or a watched advert), in the shop and in the notice. The trade
/// itself is a purchase the service settles: the box counts a use and shows the new counter only
/// from the service's answer.
class TradeBox : public UI_Base {
public:
    BUNGEO_ENUM(Texts, Text_Num, Text_Count, Text_Price)
    BUNGEO_ENUM(Buttons, Btn_Buy)

    const char* TypeName() const override { return "TradeBox"; }

    /// What trade kind `kind` (a `Define::TradeBoxType`) costs, gives and has left today.
    struct Amounts {
        int price = 0;
        int num = 0;
        int count = 0;
    };
    static Amounts AmountsOf(int kind);
    /// The box on `child` (none is skipped): bound, of kind `index`, filled with its amounts; a child
    /// past the three kinds is only bound.
    static void SetUp(engine::GameObject* child, int index);

    /// Binds the children and hooks the buy button, once.
    void Init() override;
    void Init(Define::GoodsType _type);
    void SetTradeAmount(int _price, int _num, int _count);
    void OnTrade();
    void Trade();
    /// The trade went through: the counter the service left, the delayed unlock for gold and gems.
    void PurchaseResult(int usesLeft);
    void ClearUI(bool _isClear);

    int price = 0;
    int count = 0;
    int num = 0;
    Define::GoodsType type = Define::GoodsType::Burngold;
    bool isInit = false;

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    std::string PriceText() const;
    /// Sends a trade for gold or gems (the advert trade is bought by the advert front).
    void Buy();
    engine::Routine DelayUnlock();
    engine::Routine CountDown();
    engine::Routine AdvertReward();
    /// The advert trade's advert ended without paying: a banner says why, and the button comes back
    /// unless the day's uses are spent or the free trade cools down (as the service's record says).
    void AdvertNotPaid(ADManager::Miss why);
    static void ShowMiss(ADManager::Miss why, float secondsLeft);

    bool isSet = false;
    engine::RoutineHandle countdown;
};
