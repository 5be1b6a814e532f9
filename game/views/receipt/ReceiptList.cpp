/*
 * Turns one receipt type into a labelled row and later fills in its number. Init stores the type
 * and sets size, icon and label from it; SetValue comes later, reads the number through ValueOf,
 * formats it through ValueText and hands the text to a tween. The label and the number format come
 * from one table indexed by the type.
 */
#include "game/views/receipt/ReceiptList.h"

#include "engine/core/GameObject.h"
#include "engine/text/NetFormat.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/present/SpriteManager.h"
#include "game/present/Util.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace {

// How a row is presented: its label, and whether its number keeps one decimal or is shown whole.
struct Row {
    const char* label;
    bool oneDecimal;
};

// By Popup_Receipt::ReceiptType.
constexpr Row kRows[Popup_Receipt::kRowCount] = {
    {"총 영업 시간", true},   {"방문한 손님", false}, {"주문 완료", false},       {"주문 실패", false},
    {"판매한 붕어빵", false}, {"재고정리", false},    {"최종 보상 보너스", true}, {"오늘의 수익", false},
};

const Row& RowOf(Popup_Receipt::ReceiptType type) {
    // The type's number is the index, so the table must keep the enum's order and the type must
    // lie between 0 and kRowCount - 1.
    return kRows[static_cast<int>(type)];
}

}  // namespace

const char* ReceiptList::Label(Popup_Receipt::ReceiptType type) {
    return RowOf(type).label;
}

float ReceiptList::ValueOf(Popup_Receipt::ReceiptType type) {
    using T = Popup_Receipt::ReceiptType;
    const GameManager& game = Managers::Game();
    const SaveData* day = game.SaveData();
    // Without a stored day every row reads 0, including those whose number comes from the game
    // state.
    if (!day) {
        return 0;
    }
    switch (type) {
        case T::TotalTime:
            return day->totalOpenTime;
        case T::TotalVisit:
            return static_cast<float>(day->guestTotalVisitCount);
        case T::TotalSuccess:
            return static_cast<float>(day->guestSuccessCount);
        case T::TotalFailure:
            return static_cast<float>(day->guestFailCount);
        case T::TotalBurn:
            return static_cast<float>(day->burnTotalSellCount);
        case T::TotalTimesale:
            // Every pastry on the shelf, whatever its state (the payout buys back only the good ones).
            return static_cast<float>(game.cleanerPrice()) * static_cast<float>(game.burnBag.size());
        case T::TotalBonus:
            return game.finallyResult;
        // The plain sales, before boost, bonus, clearance and multiplier, so a cash-up can pay
        // more than this row shows.
        case T::TotalGold:
            return static_cast<float>(day->burnGold);
    }
    return 0;
}

// 12.34 becomes 12.3 in a one-decimal row; 1234.9 is cut, not rounded, and becomes 1,234 in the
// others.
std::string ReceiptList::ValueText(Popup_Receipt::ReceiptType type, float value) {
    return RowOf(type).oneDecimal ? engine::Format("{0:F1}", value)
                                  : Util::GetThousandCommaText(engine::TruncateToInt(value));
}

void ReceiptList::Init(Popup_Receipt::ReceiptType _type) {
    // The type has to be stored first, because SetIcon and SetType read it during Init().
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
    // The sprite is chosen by the type's number, so the icons follow the same order as the enum.
    icon->SetSprite(Managers::Sprite().Get("Icon_Receipt", static_cast<int>(type)));
    icon->SetNativeSize();
}

void ReceiptList::SetType() {
    if (engine::Text* label = GetText(Texts::Text_Type)) {
        label->SetText(Label(type));
    }
}

void ReceiptList::SetValue() {
    // The member holds the final number at once; only the text on screen takes kValueTime to get
    // there.
    value = ValueOf(type);
    TweenValueText(ValueText(type, value));
}

void ReceiptList::TweenValueText(std::string text) {
    engine::Text* shown = GetText(Texts::Text_Value);
    if (!shown) {
        return;
    }
    engine::tween::TextTo(shown, std::move(text), kValueTime, true, engine::ScrambleMode::Numerals)
        .SetEase(engine::Ease::InQuad)
        .SetUpdate(true);
}
