/*
 * Shows one day of an attendance calendar and lets the player take its gift when it is today's.
 * SetData stores the day and redraws; CheckStamp and OfferToday then compare it with
 * attendance_count and attendance_check in the game data to stamp the box or to mark it and hook
 * its button. OnReward repeats the test, asks the backend for the gift and changes the game data
 * only from the answer. Init must run before SetData, since the redraw uses the bound parts.
 */
#include "game/views/attendance/AttendanceBox.h"

#include "engine/core/GameObject.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendManager.h"
#include "game/present/SpriteManager.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "service/api/Error.h"
#include "service/api/Purchase.h"

namespace {

// A missing key counts as 0, so a day that lacks one of the rewards still draws.
int Value(const std::map<std::string, int>& values, const char* key) {
    auto found = values.find(key);
    return found == values.end() ? 0 : found->second;
}

}  // namespace

void AttendanceBox::InitCommon(engine::Vector2 size) {
    Bind<engine::Button, Buttons>();
    Bind<engine::GameObject, GameObjects>();
    // Both start hidden because the refresh does not hide Touch, and leaves Lock alone while there
    // are no game data.
    for (GameObjects marker : {GameObjects::Lock, GameObjects::Touch}) {
        if (engine::GameObject* object = GetObject(marker)) {
            object->SetActive(false);
        }
    }
    transform()->SetSizeDelta(size);
}

void AttendanceBox::Init() {
    Bind<engine::Text, Texts>();
    Bind<engine::Image, Images>();
    InitCommon({273, 299});
}

void AttendanceBox::SetData(const AttendanceData& _data) {
    data = _data;
    RefreshUI();
}

void AttendanceBox::RefreshUI() {
    if (engine::Text* t = GetText(Texts::Text_Day)) {
        t->SetText(engine::Format("DAY {0}", data.day));
    }
    if (engine::Text* t = GetText(Texts::Text_Reward)) {
        t->SetText(engine::Format("{0}", Value(data.rewards, "reward1")));
    }
    if (engine::Image* icon = GetImage(Images::Img_Icon)) {
        icon->SetSprite(Managers::Sprite().Get("Icon_Goods", Value(data.types, "type1")));
        icon->SetNativeSize();
    }
    CheckStamp();
    OfferToday();
}

void AttendanceBox::OfferToday() {
    const GameData* record = Managers::Game().GameData();
    if (!record || record->attendance_check || record->attendance_count != data.day) {
        return;
    }
    if (engine::GameObject* touch = GetObject(GameObjects::Touch)) {
        touch->SetActive(true);
    }
    BindEvent(GetButton(Buttons::Btn_Give), this, &AttendanceBox::OnReward);
}

void AttendanceBox::CheckStamp() {
    const GameData* record = Managers::Game().GameData();
    if (!record) {
        return;
    }
    // With an attendance_count of 4, days 1 to 3 are stamped, day 4 only once attendance_check is
    // set, and day 5 not yet.
    const bool given = data.day < record->attendance_count ||
                       (data.day == record->attendance_count && record->attendance_check);
    if (engine::GameObject* lock = GetObject(GameObjects::Lock)) {
        lock->SetActive(given);
    }
}

void AttendanceBox::ShowTaken() {
    if (engine::GameObject* lock = GetObject(GameObjects::Lock)) {
        lock->SetActive(true);
    }
    if (engine::GameObject* touch = GetObject(GameObjects::Touch)) {
        touch->SetActive(false);
    }
}

void AttendanceBox::OnReward() {
    const GameData* record = Managers::Game().GameData();
    // Only today's gift, only once, and not again while the service is settling it.
    if (!record || record->attendance_check || record->attendance_count != data.day || isAsking) {
        return;
    }
    PlayEffectSound("SFX/NormalButtonDown");
    isAsking = true;
    // The box may be gone when the answer comes; Get then gives null, and only the game data are
    // updated.
    engine::Weak<AttendanceBox> self(this);
    // Shared by the success answer and the limit error. The game data are looked up again here
    // instead of keeping `record` across the wait.
    auto taken = [self] {
        if (GameData* daily = Managers::Game().GameData()) {
            daily->attendance_check = true;
        }
        if (AttendanceBox* box = self.Get()) {
            box->isAsking = false;
            box->ShowTaken();
        }
    };
    Managers::Backend().Purchase(
        service::PurchaseRequest{.kind = service::PurchaseKind::Attendance, .day = data.day},
        [taken](const service::PurchaseAnswer&) { taken(); },
        [self, taken](const service::Error& error) {
            if (error.code == service::errc::kLimitReached) {
                // The service has this day as given already.
                taken();
                return;
            }
            // Any other error leaves the gift untaken and the marker showing; clearing isAsking
            // lets the player press again.
            if (AttendanceBox* box = self.Get()) {
                box->isAsking = false;
            }
        });
}

// Goes to InitCommon directly, as the base Init would bind the small box's texts and icon and set
// its size. Texts here is this class's own enum, which hides the base's.
void AttendanceBox_Large::Init() {
    Bind<engine::Text, Texts>();
    InitCommon({873, 330});
}

// Reached from the base's SetData through the virtual call. It replaces the base's refresh
// altogether, so it has to call CheckStamp and OfferToday itself.
void AttendanceBox_Large::RefreshUI() {
    const std::pair<Texts, std::string> rows[] = {
        {Texts::Text_Day, engine::Format("DAY {0}", data.day)},
        {Texts::Text_Gold, engine::Format("{0}", Value(data.rewards, "reward1"))},
        {Texts::Text_Gem, engine::Format("{0}", Value(data.rewards, "reward2"))},
        {Texts::Text_Gas, engine::Format("{0}", Value(data.rewards, "reward3"))},
    };
    for (const auto& [text, value] : rows) {
        if (engine::Text* t = GetText(text)) {
            t->SetText(value);
        }
    }
    CheckStamp();
    OfferToday();
}
