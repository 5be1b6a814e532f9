/*
 * Runs one fire-gas trade from its labels to the settled purchase. SetUp binds a box, gives it its
 * kind and fills in price, amount and uses left. A tap locks the button, then Trade either sends a
 * gold or gem purchase through Buy or plays an advert, and both successful paths end in
 * PurchaseResult. The button returns after a one-second delay for paid trades, or through the
 * countdown for the advert trade. A price of 0 marks the advert trade throughout, and `count` is
 * the box's own copy of the uses left in the daily record.
 */
#include "game/views/shop/TradeBox.h"

#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendManager.h"
#include "game/data/DataManager.h"
#include "game/economy/ADManager.h"
#include "game/economy/AdvertMissText.h"
#include "game/present/UIManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/views/effects/Alarm.h"
#include "service/api/Error.h"
#include "service/api/Purchase.h"

namespace {

// Title values are cut, not rounded, to whole amounts: 2.9 becomes 2.
int Whole(Label_TitleData label) {
    return engine::TruncateToInt(Managers::Data().TitleValue(label));
}

/// The daily counter of a trade kind in the daily record.
int* CounterOf(GameData& record, int kind) {
    // The pointer leads into the record itself, so a write through it changes the daily count; it
    // is valid only as long as the record is. A kind outside the three gives null, which the
    // caller must check.
    switch (static_cast<Define::TradeBoxType>(kind)) {
        case Define::TradeBoxType::Gold:
            return &record.gasChargeCount_Gold;
        case Define::TradeBoxType::Gem:
            return &record.gasChargeCount_Gem;
        case Define::TradeBoxType::AD:
            return &record.gasChargeCount_AD;
    }
    return nullptr;
}

service::PurchaseKind PurchaseOf(Define::GoodsType type) {
    // GoodsType and TradeBoxType are cast into each other here and in the box, so their numeric
    // values have to agree for gold, gems and adverts.
    switch (static_cast<Define::TradeBoxType>(type)) {
        case Define::TradeBoxType::Gold:
            return service::PurchaseKind::TradeGold;
        case Define::TradeBoxType::Gem:
            return service::PurchaseKind::TradeGem;
        case Define::TradeBoxType::AD:
            break;
    }
    return service::PurchaseKind::TradeAdvert;
}

}  // namespace

TradeBox::Amounts TradeBox::AmountsOf(int kind) {
    const GameData* record = Managers::Game().GameData();
    switch (static_cast<Define::TradeBoxType>(kind)) {
        case Define::TradeBoxType::Gold:
            // Price, amount given and uses left, in the order of the Amounts fields. Without a
            // record the uses left are 0, which makes SetTradeAmount lock the box.
            return {Whole(Label_TitleData::FireGasCharge_TargetGold),
                    Whole(Label_TitleData::FireGasCharge_Gold), record ? record->gasChargeCount_Gold : 0};
        case Define::TradeBoxType::Gem:
            return {Whole(Label_TitleData::FireGasCharge_TargetGem),
                    Whole(Label_TitleData::FireGasCharge_Gem), record ? record->gasChargeCount_Gem : 0};
        case Define::TradeBoxType::AD:
            return {0, Whole(Label_TitleData::FireGasCharge_AD), record ? record->gasChargeCount_AD : 0};
    }
    return {};
}

void TradeBox::SetUp(engine::GameObject* child, int index) {
    TradeBox* box = child ? child->GetComponent<TradeBox>() : nullptr;
    if (!box) {
        return;
    }
    if (index > static_cast<int>(Define::TradeBoxType::AD)) {
        box->Init();
        return;
    }
    // The kind is set before the amounts, since Trade later picks the currency from `type` and
    // compares the balance with `price`.
    box->Init(static_cast<Define::GoodsType>(index));
    const Amounts amounts = AmountsOf(index);
    box->SetTradeAmount(amounts.price, amounts.num, amounts.count);
}

void TradeBox::Init() {
    // Set-up may be asked for more than once; the guard keeps the buy button from being hooked
    // again.
    if (isInit) {
        return;
    }
    Bind<engine::Text, Texts>();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_Buy), this, &TradeBox::OnTrade);
    isInit = true;
}

void TradeBox::Init(Define::GoodsType _type) {
    Init();
    type = _type;
}

void TradeBox::OnEnable() {
    // A page shown again shows the amounts it was given, with the rules of a first set-up.
    if (isInit && isSet) {
        SetTradeAmount(price, num, count);
    }
}

void TradeBox::OnDestroy() {
    ADManager& ad = Managers::AD();
    // Both advert events live in the ADManager and their handlers capture this box as a raw
    // pointer, so they must be removed before it goes.
    ad.RewardedEvent_Firegas.Remove(this);
    if (ADManager::NoRewardEvent* none = ad.NoReward(Define::ADType::Rewarded_Firegas)) {
        none->Remove(this);
    }
}

void TradeBox::AdvertNotPaid(ADManager::Miss why) {
    using Miss = ADManager::Miss;
    if (why == Miss::Cooldown || why == Miss::Limit) {
        // The service refused what this record still offered: its own record says until when.
        engine::Weak<TradeBox> self(this);
        Managers::Backend().RefreshDailyRecord([self] {
            TradeBox* box = self.Get();
            const GameData* record = Managers::Game().GameData();
            if (!box || !record) {
                return;
            }
            Managers::AD().rewarded.FollowCooldown(Define::ADType::Rewarded_Firegas);
            // Writes the refreshed counter into `count` and, if the cooldown runs, locks the
            // button and starts the countdown. The choice of message below reads `count`, so it
            // has to follow this call.
            box->SetTradeAmount(box->price, box->num, record->gasChargeCount_AD);
            const bool cooling = record->delay_free_gas_check;
            // The cooldown is named ahead of the limit. With 90 seconds to run the banner gets
            // Cooldown and 90; with no cooldown and 0 uses it gets Limit; with no cooldown and 2
            // uses it gets NoFill and the button comes back.
            box->ShowMiss(cooling           ? Miss::Cooldown
                          : box->count <= 0 ? Miss::Limit
                                            : Miss::NoFill,
                          cooling ? record->delay_free_gas : 0);
            if (!cooling && box->count > 0) {
                box->ClearUI(true);
            }
        });
        return;
    }
    ShowMiss(why, 0);
    const GameData* record = Managers::Game().GameData();
    // The other misses used nothing up, so the record already held is enough to decide whether the
    // button may return.
    if (count > 0 && !(record && record->delay_free_gas_check)) {
        ClearUI(true);
    }
}

void TradeBox::ShowMiss(ADManager::Miss why, float secondsLeft) {
    if (Alarm* alarm = Managers::UI().MakeAlarm()) {
        alarm->InitMessage(AdvertMissText(why, secondsLeft));
    }
}

std::string TradeBox::PriceText() const {
    return price != 0 ? "x " + Util::GetThousandCommaText(price) : Tr("shop.free_charge");
}

// Stores and shows the three amounts. It can lock the button but does not unlock it, so a caller
// that wants it back calls ClearUI(true) afterwards.
void TradeBox::SetTradeAmount(int _price, int _num, int _count) {
    isSet = true;
    num = _num;
    if (engine::Text* t = GetText(Texts::Text_Num)) {
        t->SetText(engine::Format("x {0}", num));
    }
    count = _count;
    if (engine::Text* t = GetText(Texts::Text_Count)) {
        t->SetText(TrF("shop.uses_left", count));
    }
    price = _price;
    if (engine::Text* t = GetText(Texts::Text_Price)) {
        t->SetText(PriceText());
        // The price text changes width with its content, so the layout is rebuilt at once and not
        // left for a later pass.
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(t->transform());
    }
    if (count <= 0) {
        ClearUI(false);
    }
    const GameData* record = Managers::Game().GameData();
    if (price == 0 && record && record->delay_free_gas_check) {
        ClearUI(false);
        // SetTradeAmount runs again on each OnEnable and after a refused advert; the check keeps a
        // second countdown from running beside the first.
        if (!countdown.IsRunning()) {
            countdown = engine::StartRoutine(this, CountDown());
        }
    }
}

void TradeBox::ClearUI(bool _isClear) {
    engine::Button* buy = GetButton(Buttons::Btn_Buy);
    if (!buy) {
        return;
    }
    if (auto* image = buy->gameObject()->GetComponent<engine::Image>()) {
        image->SetRaycastTarget(_isClear);
    }
    buy->SetInteractable(_isClear);
}

void TradeBox::OnTrade() {
    PlayEffectSound("SFX/NormalButtonDown");
    engine::RectTransform* rt = transform();
    // A quick second tap could catch the box in mid-punch. Finishing the old tween and resetting
    // the scale to 1 makes each punch start from the normal size.
    engine::tween::Complete(rt);
    engine::tween::Kill(rt);
    rt->SetLocalScale({1, 1, 1});
    engine::tween::PunchScale(rt, {0.05f, 0.05f, 0.05f}, 1, 10, 1);
    // Locked before the trade starts, so another tap cannot send a second one; the paths that
    // follow decide when the button returns.
    ClearUI(false);
    Trade();
}

void TradeBox::Trade() {
    // With no uses left nothing is sent, and the button that OnTrade has just locked stays locked.
    if (count <= 0) {
        return;
    }
    const GameManager& game = Managers::Game();
    switch (static_cast<Define::TradeBoxType>(type)) {
        case Define::TradeBoxType::Gem:
        case Define::TradeBoxType::Gold: {
            const bool gem = static_cast<Define::TradeBoxType>(type) == Define::TradeBoxType::Gem;
            // The balance held here is checked first to spare a request that cannot succeed. The
            // service can still refuse for lack of funds, which Buy's error branch handles.
            if ((gem ? game.burnGem() : game.burnGold()) >= price) {
                Buy();
            } else {
                Alarm::Make(gem ? Define::AlarmType::NotEnough_Gem : Define::AlarmType::NotEnough_Gold);
                engine::StartRoutine(this, DelayUnlock());
            }
            break;
        }
        case Define::TradeBoxType::AD: {
            ADManager& ad = Managers::AD();
            // Registered under this box: never called once the box is gone, however it went.
            ad.RewardedEvent_Firegas.Remove(this);
            ad.RewardedEvent_Firegas.Add(this, [this] { return AdvertReward(); });
            // An advert that ends without paying (stopped early, none to show, offline) says why
            // and gives the button back at once, unless the service's cooldown or limit holds it.
            if (ADManager::NoRewardEvent* none = ad.NoReward(Define::ADType::Rewarded_Firegas)) {
                // Removing the old handler first keeps one registration per box, however often the
                // button is tapped.
                none->Remove(this);
                none->Add(this, [this](ADManager::Miss why) { AdvertNotPaid(why); });
            }
            ad.Play(Define::ADType::Rewarded_Firegas);
            break;
        }
    }
}

void TradeBox::Buy() {
    // Copied out of the box because the answer must find the right counter even when the box no
    // longer exists.
    const int kind = static_cast<int>(type);
    engine::Weak<TradeBox> self(this);
    Managers::Backend().Purchase(
        service::PurchaseRequest{.kind = PurchaseOf(type)},
        [kind, self](const service::PurchaseAnswer& answer) {
            // The use is counted in the daily record whether or not the box is still shown.
            const int left = static_cast<int>(answer.usesLeft.value_or(0));
            // The record is updated before the box, and independently of it. An answer of 2 sets
            // the counter to 2 and the label to 2; an answer without a number counts as 0 and
            // keeps the box locked.
            if (GameData* record = Managers::Game().GameData()) {
                if (int* counter = CounterOf(*record, kind)) {
                    *counter = left;
                }
            }
            if (TradeBox* box = self.Get()) {
                box->PurchaseResult(left);
            }
        },
        [self](const service::Error& error) {
            TradeBox* box = self.Get();
            if (!box) {
                return;
            }
            if (error.code == service::errc::kInsufficientFunds) {
                Alarm::Make(static_cast<Define::TradeBoxType>(box->type) == Define::TradeBoxType::Gem
                                ? Define::AlarmType::NotEnough_Gem
                                : Define::AlarmType::NotEnough_Gold);
            }
            // Setting the uses to 0 also locks the button through SetTradeAmount. The early return
            // skips the delayed unlock, while other errors, a lack of funds included, go on to it.
            if (error.code == service::errc::kLimitReached) {
                box->count = 0;
                box->SetTradeAmount(box->price, box->num, 0);
                return;
            }
            engine::StartRoutine(box, box->DelayUnlock());
        });
}

void TradeBox::PurchaseResult(int usesLeft) {
    count = usesLeft;
    if (engine::Text* t = GetText(Texts::Text_Count)) {
        t->SetText(TrF("shop.uses_left", count));
    }
    // A paid trade unlocks after the short delay. The free one must wait for its cooldown, so it
    // is left to the countdown.
    if (price != 0) {
        engine::StartRoutine(this, DelayUnlock());
    } else if (!countdown.IsRunning()) {
        // The advert's cooldown has just begun; its countdown unlocks the box.
        countdown = engine::StartRoutine(this, CountDown());
    }
}

engine::Routine TradeBox::DelayUnlock() {
    co_await engine::WaitForSeconds(1);
    // Checked after the wait, not before, because `count` may have dropped to 0 in the meantime.
    if (count > 0) {
        ClearUI(true);
    }
}

engine::Routine TradeBox::CountDown() {
    // The record is read again on each frame, so a changed or cleared cooldown takes effect at
    // once. The loop ends when the record is missing, the time has run out or the flag is off.
    for (;;) {
        const GameData* record = Managers::Game().GameData();
        if (!record || record->delay_free_gas <= 0 || !record->delay_free_gas_check) {
            break;
        }
        const std::array<int, 2> t = GameManager::GetTimes(record->delay_free_gas);
        if (engine::Text* text = GetText(Texts::Text_Price)) {
            // Both parts are padded to two digits: 4 and 9 read "04:09".
            text->SetText(engine::Format("{0:D2}:{1:D2}", t[0], t[1]));
        }
        co_await engine::NextFrame();
    }
    ClearUI(true);
    if (engine::Text* text = GetText(Texts::Text_Price)) {
        // The countdown wrote over the price label, so the normal price text is put back and the
        // layout fitted to it.
        text->SetText(PriceText());
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(text->transform());
    }
}

engine::Routine TradeBox::AdvertReward() {
    // The advert front has bought the trade with the view that earned it; the service answered
    // the uses left, and the cooldown runs.
    const GameData* record = Managers::Game().GameData();
    // The uses left are taken from the daily record, not counted down here, so the box shows the
    // same number as the record.
    PurchaseResult(record ? record->gasChargeCount_AD : 0);
    co_return;
}
