/*
 * Shows a banner in a row of its own, fades it and destroys it. The typed Init binds the widgets,
 * then Show takes a row, fills in the text and the reward icon and starts FadeOut; InitMessage
 * does the same with a ready sentence. There is no shared table of rows: TakeRow works them out by
 * looking at the sibling banners under the same parent, so banners compete for rows only within
 * one parent and one kind.
 */
#include "game/views/effects/Alarm.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "game/present/ResourceManager.h"
#include "game/present/UIManager.h"
#include "game/present/UiLinks.h"
#include "game/present/lang/Strings.h"
#include "game/state/Managers.h"

namespace {

// These types get an icon in Show, which picks the sprite by the distance from GetReward_Gold.
// Their order in the enum therefore has to match the order of the goods sheet.
bool IsReward(Define::AlarmType type) {
    return type == Define::AlarmType::GetReward_Gold || type == Define::AlarmType::GetReward_Gem ||
           type == Define::AlarmType::GetReward_Gas;
}

}  // namespace

// Only the reward types use `amount`; the others ignore it, and a type without a case gives an
// empty text.
std::string Alarm::AlarmText(Define::AlarmType type, int amount) {
    switch (type) {
        case Define::AlarmType::Guest_Visit:
            return Tr("alarm.guest_visit");
        case Define::AlarmType::Guest_Exit:
            return Tr("alarm.guest_exit");
        case Define::AlarmType::NotEnough_Gold:
            return Tr("alarm.not_enough_gold");
        case Define::AlarmType::NotEnough_Gem:
            return Tr("alarm.not_enough_gem");
        case Define::AlarmType::NotEnough_Gas:
            return Tr("alarm.not_enough_gas");
        case Define::AlarmType::GetReward_Gold:
            return TrF("alarm.reward_gold", amount);
        case Define::AlarmType::GetReward_Gem:
            return TrF("alarm.reward_gem", amount);
        case Define::AlarmType::GetReward_Gas:
            return TrF("alarm.reward_gas", amount);
        case Define::AlarmType::RepairSkill_Max:
            return Tr("alarm.repair_max");
        case Define::AlarmType::ADLoadFailed:
            return Tr("alarm.advert_failed");
    }
    return {};
}

// The amount passed on is 0, so a reward type made this way would announce a reward of zero. No
// banner appears when MakeAlarm returns null.
void Alarm::Make(Define::AlarmType type) {
    if (Alarm* alarm = Managers::UI().MakeAlarm()) {
        alarm->Init(type);
    }
}

void Alarm::Init() {
    Bind<engine::Text, Texts>();
    Bind<engine::Image, Images>();
    // Hidden for every kind of banner; Show turns it on again for rewards only.
    if (engine::Image* icon = GetImage(Images::Img_Icon)) {
        icon->gameObject()->SetActive(false);
    }
}

void Alarm::Init(Define::AlarmType type) {
    Init(type, 0);
}

void Alarm::Init(Define::AlarmType type, int amount) {
    Init();
    Show(type, amount);
}

// Chooses between two separate sets of rows, so a guest notice and another banner can both stand
// in row 0.
bool Alarm::IsGuestNotice(Define::AlarmType type) {
    return type == Define::AlarmType::Guest_Visit || type == Define::AlarmType::Guest_Exit;
}

void Alarm::TakeRow(bool guestNotice) {
    // Stored before the scan, which compares it with the siblings' flags.
    guestNotice_ = guestNotice;
    if (guestNotice_) {
        // Under the popups: a notice of the running day must not lie over a table or a pause
        // opened on top of it.
        auto* canvas = gameObject()->GetOrAddComponent<engine::Canvas>();
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(kGuestNoticeOrder);
    }
    engine::GameObject* parent = gameObject()->parent();
    std::array<Alarm*, kRows> held{};
    int newest = 0;
    if (parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::GameObject* child = parent->GetChild(i);
            // A sibling that is no longer alive holds no row.
            Alarm* other = child && child->IsAlive() ? child->GetComponent<Alarm>() : nullptr;
            // This banner must skip itself: its row_ starts at 0 and would make the first row look
            // taken.
            if (!other || other == this || other->guestNotice_ != guestNotice_) {
                continue;
            }
            // A banner that has given up its row carries -1 and must not be used as an index.
            if (other->row_ >= 0 && other->row_ < kRows) {
                held[static_cast<size_t>(other->row_)] = other;
            }
            newest = std::max(newest, other->serial_);
        }
    }
    // One above the highest serial among the live banners of this kind, so a smaller serial means
    // an older banner. The first one alone gets 1.
    serial_ = newest + 1;
    row_ = -1;
    // Takes the lowest free row, not the one after the newest: with rows 0 and 2 held, the banner
    // goes to row 1.
    for (int r = 0; r < kRows && row_ < 0; ++r) {
        if (!held[static_cast<size_t>(r)]) {
            row_ = r;
        }
    }
    if (row_ < 0) {
        // Every row is held: the oldest banner gives its row up now.
        Alarm* oldest = nullptr;
        // The smallest serial is the oldest: with serials 4, 2 and 3 in rows 0, 1 and 2, row 1 is
        // taken over.
        for (Alarm* a : held) {
            if (a && (!oldest || a->serial_ < oldest->serial_)) {
                oldest = a;
            }
        }
        row_ = oldest ? oldest->row_ : 0;
        if (oldest) {
            // Given up before Destroy, so a scan that still meets the old banner does not count
            // its row as held.
            oldest->row_ = -1;
            UiLinks::Resource().Destroy(oldest->gameObject());
        }
    }
    const float baseY = guestNotice_ ? kGuestRowY : 0;
    // Rows go downwards from the base: row 2 stands at 600 - 300 = 300 for a guest notice and at
    // -300 for the others.
    transform()->SetAnchoredPosition({0, baseY - kRowStep * static_cast<float>(row_)});
}

void Alarm::Show(Define::AlarmType type, int amount) {
    // Has to come before FadeOut, whose rise starts from the place set here.
    TakeRow(IsGuestNotice(type));
    engine::Text* text = GetText(Texts::Text_Alarm);
    if (IsReward(type)) {
        if (engine::Image* icon = GetImage(Images::Img_Icon)) {
            icon->gameObject()->SetActive(true);
            // The goods sheet is indexed by Define::GoodsType: gold, gem, fire gas.
            std::vector<const engine::Sprite*> goods =
                UiLinks::Resource().LoadAll("Sprites/UI/Icon/UI_Icon_Goods");
            // GetReward_Gold gives index 0, and the other rewards follow by their distance from
            // it.
            size_t index = static_cast<size_t>(static_cast<int>(type) -
                                               static_cast<int>(Define::AlarmType::GetReward_Gold));
            // If the sheet has too few sprites, the icon keeps the picture it has.
            if (index < goods.size()) {
                icon->SetSprite(goods[index]);
                icon->SetNativeSize();
            }
        }
        if (text) {
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(text->transform());
        }
    }
    if (text) {
        text->SetText(AlarmText(type, amount));
    }
    engine::StartRoutine(this, FadeOut(kShowTime));
}

void Alarm::InitMessage(const std::string& message) {
    Init();
    // Joins the rows of the ordinary banners, never those of the guest notices.
    TakeRow(false);
    if (engine::Text* text = GetText(Texts::Text_Alarm)) {
        text->SetText(message);
    }
    // Three seconds in place of 1.5; the rise covers the same 40 units, so it is also slower.
    engine::StartRoutine(this, FadeOut(2 * kShowTime));
}

// On real time: alarms also tell of things while the day's clock stands still (a level-up
// selection, the receipt), and must not hang over those popups until the clock runs again.
engine::Routine Alarm::FadeOut(float length) {
    for (engine::Image* image : {GetImage(Images::Alarm), GetImage(Images::Img_Icon)}) {
        if (image) {
            engine::tween::Fade(image, 0, length).SetEase(engine::Ease::Linear).SetUpdate(true);
        }
    }
    if (engine::Text* text = GetText(Texts::Text_Alarm)) {
        engine::tween::Fade(text, 0, length).SetEase(engine::Ease::Linear).SetUpdate(true);
    }
    if (engine::Image* banner = GetImage(Images::Alarm)) {
        // Relative, so the rise is the same from whichever row the banner stands in.
        engine::tween::LocalMoveY(banner->transform(), kRise, length)
            .SetRelative()
            .SetEase(engine::Ease::Linear)
            .SetUpdate(true);
    }
    // As long as the tweens, so the object goes just when it has faded out.
    co_await engine::WaitForSecondsRealtime(length);
    UiLinks::Resource().Destroy(gameObject());
}
