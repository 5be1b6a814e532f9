/*
 * Fills one receipt row in two stages: Init with a type places the icon and label, and SetValue
 * later reads the day's figure and starts a routine that counts the text up to it. The static
 * helpers turn a row type into its label, number and text from the game state alone, so they need
 * no row object. Both stages look everything up by the stored type, so it has to be set first.
 */
#include "game/views/receipt/ReceiptList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/present/SpriteManager.h"
#include "game/present/Util.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace {

struct Row {
    const char* label;
    bool duration;  // seconds, shown as minutes and seconds
};

// By Popup_Receipt::ReceiptType.
// The last four rows are the payout: sales (with the boost), clearance and bonus add up to the
// total, which is what the cash-up asks the service for.
constexpr Row kRows[Popup_Receipt::kRowCount] = {
    {"receipt.open_time", true}, {"receipt.guests", false}, {"receipt.served", false},
    {"receipt.failed", false},   {"receipt.sales", false},  {"receipt.clearance", false},
    {"receipt.bonus", false},    {"receipt.total", false},
};

// The enumerator's number is the index, with no range check, so kRows must stay in the order of
// ReceiptType. Two swapped entries would put one row's label and format on the other's figure.
const Row& RowOf(Popup_Receipt::ReceiptType type) {
    return kRows[static_cast<int>(type)];
}

}  // namespace

std::string ReceiptList::Label(Popup_Receipt::ReceiptType type) {
    using T = Popup_Receipt::ReceiptType;
    const GameManager& game = Managers::Game();
    const SaveData* day = game.SaveData();
    std::string label = Tr(RowOf(type).label);
    // Without a day record the bare label is returned, and ValueOf answers 0 to match.
    if (!day) {
        return label;
    }
    switch (type) {
        case T::TotalBurn:
            label += TrF("receipt.count", day->burnTotalSellCount);
            if (day->boostMod) {
                label += Tr("receipt.boost");
            }
            break;
        case T::TotalTimesale:
            label += TrF("receipt.count", game.GetCleanerTargetCount());
            break;
        case T::TotalBonus:
            // One decimal is kept: a result of 12.34 is appended as " 12.3%".
            label += engine::Format(" {0:F1}%", game.finallyResult);
            break;
        default:
            break;
    }
    return label;
}

double ReceiptList::ValueOf(Popup_Receipt::ReceiptType type) {
    using T = Popup_Receipt::ReceiptType;
    const GameManager& game = Managers::Game();
    const SaveData* day = game.SaveData();
    if (!day) {
        return 0;
    }
    const DayPayout pay = Popup_Receipt::CurrentPayout();
    switch (type) {
        case T::TotalTime:
            return day->totalOpenTime;
        case T::TotalVisit:
            return day->guestTotalVisitCount;
        case T::TotalSuccess:
            return day->guestSuccessCount;
        case T::TotalFailure:
            return day->guestFailCount;
        case T::TotalBurn:
            return static_cast<double>(pay.sales + pay.boost);
        case T::TotalTimesale:
            // Only the good pastries are bought back.
            return static_cast<double>(pay.clearance);
        case T::TotalBonus:
            return static_cast<double>(pay.bonus);
        case T::TotalGold:
            return static_cast<double>(pay.total);
    }
    return 0;
}

// A value of 999 at t 0.5 gives trunc(499.5) = 499, and -7 gives -3 where rounding down would give
// -4. The clamp keeps a t beyond 1 from overshooting.
double ReceiptList::CountUp(Popup_Receipt::ReceiptType, double value, float t) {
    const double f = std::clamp(static_cast<double>(t), 0.0, 1.0);
    // Every row counts in whole steps (seconds for the time) toward zero, so every figure on the
    // way lies between 0 and the end figure.
    return std::trunc(value * f);
}

std::string ReceiptList::ValueText(Popup_Receipt::ReceiptType type, double value) {
    if (!RowOf(type).duration) {
        return engine::ThousandsText(static_cast<long long>(value));
    }
    // A negative time is shown as 0 seconds. 45 takes the short form below, while 148 splits into
    // 148 / 60 = 2 minutes and 148 % 60 = 28 seconds.
    const long long seconds = static_cast<long long>(std::max(0.0, std::trunc(value)));
    if (seconds < 60) {
        return TrF("time.seconds", seconds);
    }
    return TrF("time.minutes_seconds_padded", seconds / 60, seconds % 60);
}

void ReceiptList::Init(Popup_Receipt::ReceiptType _type) {
    // Must come before Init(), because SetIcon and SetType read it there.
    type = _type;
    Init();
}

void ReceiptList::Init() {
    Bind<engine::Text, Texts>();
    Bind<engine::Image, Images>();
    Bind<engine::RectTransform, RectTransforms>();
    SetSize();
    SetIcon();
    SetType();
}

void ReceiptList::SetSize() {
    if (engine::RectTransform* rt = GetRectTransform(RectTransforms::ReceiptList)) {
        rt->SetSizeDelta({kWidth, kHeight});
    }
}

void ReceiptList::SetIcon() {
    engine::Image* icon = GetImage(Images::Img_Icon);
    if (!icon) {
        return;
    }
    // The row's enum number picks the sprite, from 0 for TotalTime to 7 for TotalGold. The native
    // size is taken afterwards, since it depends on the sprite just set.
    icon->SetSprite(Managers::Sprite().Get("Icon_Receipt", static_cast<int>(type)));
    icon->SetNativeSize();
}

void ReceiptList::SetType() {
    if (engine::Text* label = GetText(Texts::Text_Type)) {
        label->SetText(Label(type));
    }
}

void ReceiptList::SetValue() {
    // Kept in the field so the whole count runs toward one fixed figure, even if the game state
    // changes meanwhile. The label is written again because its counts and percent may have moved
    // since Init.
    value = ValueOf(type);
    if (engine::Text* label = GetText(Texts::Text_Type)) {
        label->SetText(Label(type));
    }
    engine::StartRoutine(this, CountUpRoutine());
}

engine::Routine ReceiptList::CountUpRoutine() {
    // On real time: the day's clock stands still under the receipt.
    for (float elapsed = 0; elapsed < kValueTime; elapsed += engine::Time::unscaledDeltaTime()) {
        const float t = elapsed / kValueTime;
        if (engine::Text* shown = GetText(Texts::Text_Value)) {
            // The curve t * (2 - t) starts fast and slows toward the end: at half the time it is
            // 0.75, so a figure of 1000 already reads 750.
            shown->SetText(ValueText(type, CountUp(type, value, t * (2 - t))));
        }
        co_await engine::NextFrame{};
    }
    // The loop stops before t reaches 1, so its last text can fall short of the end figure. This
    // writes the exact value.
    if (engine::Text* shown = GetText(Texts::Text_Value)) {
        shown->SetText(ValueText(type, value));
    }
    // What the player reads, for the log (the window scripts hold the total to the gold paid).
    engine::log::Info(engine::Format("영수증 {0}: {1}", RowOf(type).label, ValueText(type, value)));
}
