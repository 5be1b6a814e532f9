/*
 * Ties the type names written in templates to the C++ classes behind them. Each table row pairs a
 * name with two function pointers made by Entry: one creates the component, the other reads its
 * settings and is null when there are none. RegisterGameComponents hands the rows to the engine's
 * ComponentRegistry in table order. Nothing here registers itself earlier, so that call has to
 * come before a template naming one of these types is built. The compiler does not check a row's
 * name against its class, so renaming a class leaves the templates working as long as the string
 * stays the same.
 */
#include "game/root/GameComponents.h"

#include <nlohmann/json.hpp>

#include "game/backend/NetworkManager.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/BurnCreator.h"
#include "game/cooking/EffectCarpcake.h"
#include "game/cooking/GoldCreator.h"
#include "game/cooking/PenController.h"
#include "game/cooking/ScrollRectExtension.h"
#include "game/cooking/ShelfCarpcake.h"
#include "game/cooking/ShelfCarpcake_Outline.h"
#include "game/cooking/ToppingController.h"
#include "game/economy/AdvertOverlay.h"
#include "game/economy/Shop_ADBox.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestLayer.h"
#include "game/guests/Speech.h"
#include "game/present/InfiniteMap.h"
#include "game/present/NestedScrollManager.h"
#include "game/present/ScrollScript.h"
#include "game/present/SetReference.h"
#include "game/present/effects/ColoringOutLine.h"
#include "game/present/effects/ExtensionText.h"
#include "game/present/effects/GetEffect.h"
#include "game/present/effects/GiveEffect.h"
#include "game/present/effects/PopupAnimation.h"
#include "game/present/lang/LocalizedText.h"
#include "game/state/Managers.h"
#include "game/state/Poolable.h"
#include "game/state/RoutineRunner.h"
#include "game/tutorial/Tutorial_Speech.h"
#include "game/views/attendance/AttendanceBox.h"
#include "game/views/attendance/Popup_Attendance.h"
#include "game/views/effects/Alarm.h"
#include "game/views/effects/Effect_Failed.h"
#include "game/views/effects/Effect_TimeLimit.h"
#include "game/views/effects/TimeBonus.h"
#include "game/views/hud/BaseArea.h"
#include "game/views/hud/GameScene.h"
#include "game/views/hud/Popup_PriceTable.h"
#include "game/views/hud/Roof.h"
#include "game/views/hud/Scene_Game.h"
#include "game/views/loading/LoadingScene.h"
#include "game/views/loading/Scene_LoadingTitle.h"
#include "game/views/lobby/LobbyScene.h"
#include "game/views/lobby/Scene_Lobby.h"
#include "game/views/options/Popup_Notice.h"
#include "game/views/options/Popup_Option.h"
#include "game/views/popups/Popup_Account.h"
#include "game/views/popups/Popup_CheckOut.h"
#include "game/views/popups/Popup_Continue.h"
#include "game/views/popups/Popup_Internet.h"
#include "game/views/popups/Popup_Pause.h"
#include "game/views/popups/Popup_RequestTip.h"
#include "game/views/popups/Popup_RequestVersion.h"
#include "game/views/popups/Popup_Select.h"
#include "game/views/popups/Popup_Update.h"
#include "game/views/popups/SelectBox.h"
#include "game/views/popups/SkillBox.h"
#include "game/views/receipt/Popup_Receipt.h"
#include "game/views/receipt/ReceiptList.h"
#include "game/views/repair/DescriptionGroup.h"
#include "game/views/repair/Popup_Repair.h"
#include "game/views/repair/RepairStatusBox.h"
#include "game/views/repair/UpgradeBox.h"
#include "game/views/shop/Popup_Shop.h"
#include "game/views/shop/Shop_DailyBox.h"
#include "game/views/shop/TradeBox.h"
#include "game/views/tutorial/Popup_SkipTutorial.h"
#include "game/views/tutorial/Scene_Tutorial.h"
#include "game/views/tutorial/TutorialScene.h"

namespace {

// A scroll view that the player cannot drag takes the settings of the plain one.
void ReadScrollRectExtension(ScrollRectExtension& c, const nlohmann::json& j, engine::TemplateContext& ctx) {
    // The reader is looked up by the name "ScrollRect" and given this component, so a setting
    // added to the plain scroll view is read here without a change. It relies on that name being
    // registered by the time a template is read, and on ScrollRectExtension being usable as a
    // ScrollRect.
    engine::ComponentRegistry::Read("ScrollRect", c, j, ctx);
}

// Each setting may be left out: a missing text becomes empty and a missing amount becomes 0. With
// {"titleKey": "K", "amount_gem": 5} the box gets an empty title, the key "K", 5 gems and no gold
// or gas. Only absence is forgiven. A key that is present with the wrong type, such as a text for
// an amount, makes value() throw, and so do settings that are not a JSON object.
void ReadShopDailyBox(Shop_DailyBox& c, const nlohmann::json& j, engine::TemplateContext&) {
    c.title = j.value("title", std::string());
    c.titleKey = j.value("titleKey", std::string());
    c.amount_gold = j.value("amount_gold", 0);
    c.amount_gem = j.value("amount_gem", 0);
    c.amount_gas = j.value("amount_gas", 0);
}

// Unlike the daily box, an absent key leaves the member alone, so checkURL keeps the value the
// class gave it instead of turning empty. contains() is also false when the settings are not an
// object, so a template may omit them altogether. A checkURL that is present but not a text throws
// in get().
void ReadNetworkManager(NetworkManager& c, const nlohmann::json& j, engine::TemplateContext&) {
    if (j.contains("checkURL")) {
        c.checkURL = j.at("checkURL").get<std::string>();
    }
}

// Every game component that a template may carry, one row each. A view that has settings on its
// template adds a reader: Entry<Popup_Receipt, &ReadPopupReceipt>("Popup_Receipt").
const GameComponentEntry kGameComponents[] = {
    Entry<Poolable>("Poolable"),
    Entry<RoutineRunner>("RoutineRunner"),
    Entry<Managers>("Managers"),
    Entry<NetworkManager, &ReadNetworkManager>("NetworkManager"),
    Entry<LoadingScene>("LoadingScene"),
    Entry<Scene_LoadingTitle>("Scene_LoadingTitle"),
    Entry<Popup_Account>("Popup_Account"),
    Entry<Popup_Internet>("Popup_Internet"),
    Entry<Popup_Update>("Popup_Update"),
    Entry<Popup_RequestVersion>("Popup_RequestVersion"),
    Entry<Popup_RequestTip>("Popup_RequestTip"),
    // Adverts.
    Entry<AdvertOverlay>("AdvertOverlay"),
    Entry<Shop_ADBox, &ReadShop_ADBox>("Shop_ADBox"),
    // UI effects.
    Entry<Alarm>("Alarm"),
    Entry<ColoringOutLine>("ColoringOutLine"),
    Entry<ExtensionText, &ReadExtensionText>("ExtensionText"),
    Entry<LocalizedText, &ReadLocalizedText>("LocalizedText"),
    Entry<GetEffect>("GetEffect"),
    Entry<GiveEffect>("GiveEffect"),
    Entry<PopupAnimation, &ReadPopupAnimation>("PopupAnimation"),
    // The lobby and the game screen.
    Entry<LobbyScene>("LobbyScene"),
    Entry<Scene_Lobby>("Scene_Lobby"),
    Entry<GameScene>("GameScene"),
    Entry<Scene_Game>("Scene_Game"),
    Entry<Roof>("Roof"),
    Entry<BaseArea>("BaseArea"),
    Entry<Popup_PriceTable>("Popup_PriceTable"),
    // The lobby's popups.
    Entry<Popup_Shop>("Popup_Shop"),
    Entry<TradeBox>("TradeBox"),
    Entry<Shop_DailyBox, &ReadShopDailyBox>("Shop_DailyBox"),
    Entry<Popup_Attendance>("Popup_Attendance"),
    Entry<AttendanceBox>("AttendanceBox"),
    Entry<AttendanceBox_Large>("AttendanceBox_Large"),
    Entry<Popup_Repair>("Popup_Repair"),
    Entry<UpgradeBox>("UpgradeBox"),
    Entry<DescriptionGroup>("DescriptionGroup"),
    Entry<RepairStatusBox>("RepairStatusBox"),
    Entry<Popup_RepairStatus>("Popup_RepairStatus"),
    Entry<Popup_Option>("Popup_Option"),
    Entry<Popup_Notice>("Popup_Notice"),
    // The grill, the shelf and the flying goods.
    Entry<PenController>("PenController"),
    Entry<BurnController>("BurnController"),
    Entry<ToppingController>("ToppingController"),
    Entry<EffectCarpcake>("EffectCarpcake"),
    Entry<ShelfCarpcake>("ShelfCarpcake"),
    Entry<ShelfCarpcake_Outline>("ShelfCarpcake_Outline"),
    Entry<BurnCreator>("BurnCreator"),
    Entry<GoldCreator>("GoldCreator"),
    Entry<ScrollRectExtension, &ReadScrollRectExtension>("ScrollRectExtension"),
    // The stand.
    Entry<Effect_TimeLimit>("Effect_TimeLimit"),
    Entry<TimeBonus>("TimeBonus"),
    Entry<Effect_Failed>("Effect_Failed"),
    Entry<Popup_Pause>("Popup_Pause"),
    Entry<Popup_CheckOut>("Popup_CheckOut"),
    Entry<Popup_SkipTutorial>("Popup_SkipTutorial"),
    Entry<Popup_Continue>("Popup_Continue"),
    Entry<SkillBox>("SkillBox"),
    // The guests.
    Entry<GuestController>("GuestController"),
    Entry<GuestLayer>("GuestLayer"),
    Entry<Speech>("Speech"),
    Entry<Popup_Receipt, &ReadPopupReceipt>("Popup_Receipt"),
    Entry<ReceiptList>("ReceiptList"),
    // The level-up selection.
    Entry<Popup_Select>("Popup_Select"),
    Entry<SelectBox>("SelectBox"),
    // The tutorial.
    Entry<TutorialScene>("TutorialScene"),
    Entry<Scene_Tutorial>("Scene_Tutorial"),
    Entry<Tutorial_Speech>("Tutorial_Speech"),
    // Screen adapter and page views.
    Entry<SetReference, &ReadSetReference>("SetReference"),
    Entry<InfiniteMap, &ReadInfiniteMap>("InfiniteMap"),
    Entry<NestedScrollManager, &ReadNestedScrollManager>("NestedScrollManager"),
    Entry<ScrollScript, &ReadScrollScript>("ScrollScript"),
};

}  // namespace

// For the row "Shop_DailyBox", `make` creates a Shop_DailyBox and `read` is ReadAs, which casts
// the engine's Component back to Shop_DailyBox before calling ReadShopDailyBox. The cast is
// unchecked. It holds because Entry takes both functions from the same class, so a row should be
// built through Entry and not by hand.
void RegisterGameComponents() {
    for (const GameComponentEntry& row : kGameComponents) {
        // Declared inside the loop so that each row starts with an empty reader. Kept outside, it
        // could carry one row's reader over to a following row that has none.
        engine::ComponentRegistry::Reader read;
        if (row.read) {
            read = row.read;
        }
        // Rows without settings are registered with the empty reader, which is how the registry
        // can tell them from the rows that have something to read.
        engine::ComponentRegistry::Register(row.typeName, row.make, std::move(read));
    }
}
