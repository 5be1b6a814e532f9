/*
 * Shows the daily gift and claims it through a purchase request. Init fills the labels and locks
 * the button if the game record already marks the gift as taken. A tap locks the button first,
 * then the answer decides: a grant or a reached limit sets the record's flag and leaves the box
 * locked, while another error unlocks it. The flag in the record is what a box created later goes
 * by.
 */
#include "game/views/shop/Shop_DailyBox.h"

#include "engine/core/GameObject.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendManager.h"
#include "game/data/DataManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "service/api/Error.h"
#include "service/api/Purchase.h"

namespace {

constexpr const char* kTaken = "shop.daily_taken";

}  // namespace

void Shop_DailyBox::Init() {
    Bind<engine::Text, Texts>();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_Purchase), this, &Shop_DailyBox::OnReward);
    // Has to come before the rows below, which format the amounts at once; without gift data the
    // template's amounts stay.
    if (const auto& gift = Managers::Data().DailyBox()) {
        amount_gold = gift->gold;
        amount_gem = gift->gem;
        amount_gas = gift->gas;
    }
    const std::pair<Texts, std::string> rows[] = {
        {Texts::Text_Title, titleKey.empty() ? title : Tr(titleKey)},
        {Texts::Text_DailyGold, TrF("shop.daily_gold", amount_gold)},
        {Texts::Text_DailyGem, TrF("shop.daily_gem", amount_gem)},
        {Texts::Text_DailyGas, TrF("shop.daily_gas", amount_gas)},
    };
    for (const auto& [text, value] : rows) {
        if (engine::Text* t = GetText(text)) {
            t->SetText(value);
        }
    }
    const GameData* record = Managers::Game().GameData();
    // Without a record the box stays open, and the service's answer to a tap settles whether the
    // gift is still due.
    if (record && record->delay_daily_check) {
        ShowTaken();
    }
}

void Shop_DailyBox::Lock(bool locked) {
    if (engine::Button* button = GetButton(Buttons::Btn_Purchase)) {
        // The button and its image are switched together, so a locked box neither reacts to a tap
        // nor catches it as a raycast target.
        button->SetInteractable(!locked);
        if (auto* image = button->gameObject()->GetComponent<engine::Image>()) {
            image->SetRaycastTarget(!locked);
        }
    }
}

void Shop_DailyBox::ShowTaken() {
    Lock(true);
    if (engine::Text* label = GetText(Texts::Text_Label)) {
        label->SetText(Tr(kTaken));
    }
}

void Shop_DailyBox::OnReward() {
    PlayEffectSound("SFX/GetReward");
    // Locked while the service settles it, so a second tap cannot ask twice.
    Lock(true);
    // The answer can arrive after the shop has closed and the box is gone, so both continuations
    // hold it weakly and check before touching it.
    engine::Weak<Shop_DailyBox> self(this);
    Managers::Backend().Purchase(
        service::PurchaseRequest{.kind = service::PurchaseKind::DailyBox},
        [self](const service::PurchaseAnswer&) {
            // Taken for today with the grant, whether or not the shop is still open.
            if (GameData* record = Managers::Game().GameData()) {
                record->delay_daily_check = true;
            }
            if (Shop_DailyBox* box = self.Get()) {
                box->ShowTaken();
            }
        },
        [self](const service::Error& error) {
            Shop_DailyBox* box = self.Get();
            if (!box) {
                return;
            }
            if (error.code == service::errc::kLimitReached) {
                // The service already counts today's gift as given.
                if (GameData* record = Managers::Game().GameData()) {
                    record->delay_daily_check = true;
                }
                box->ShowTaken();
                return;
            }
            // With other errors the gift has not been marked as taken, so the button comes back
            // for another try.
            box->Lock(false);
        });
}
