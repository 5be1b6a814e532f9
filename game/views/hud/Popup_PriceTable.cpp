/*
 * Fills a table of prices, chances and bake-state marks from the bake data and the game state, and
 * holds the day while it is up. Init pauses only a day that is in the Open sequence and remembers
 * this in pausedTheDay. OnExit closes the popup and then calls Resume, which reopens the day only
 * if that flag is set, so a day stopped by something else stays stopped.
 */
#include "game/views/hud/Popup_PriceTable.h"

#include "engine/core/GameObject.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cooking/BakeCue.h"
#include "game/data/DataManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

void Popup_PriceTable::Init() {
    Bind<engine::Text, Texts>();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_PriceTable::OnExit);
    RefreshBurnPrice();
    RefreshText();
    ShowCues();
    GameManager& game = Managers::Game();
    // A second Init finds the sequence at Pause and leaves the flag set, so closing still reopens
    // the day.
    if (!pausedTheDay && game.sequence() == GameManager::GameSequence::Open) {
        game.ChangeSequence(GameManager::GameSequence::Pause);
        pausedTheDay = true;
    }
}

void Popup_PriceTable::ShowCues() {
    // Each row's mark, in the look the player chose.
    const std::pair<const char*, BurnManager::BurnState> rows[] = {
        {"Panel/Row_VeryLow/Cue", BurnManager::BurnState::VLOW},
        {"Panel/Row_Low/Cue", BurnManager::BurnState::LOW},
        {"Panel/Row_Good/Cue", BurnManager::BurnState::GOOD},
        {"Panel/Row_Burnt/Cue", BurnManager::BurnState::BURNT},
        {"Panel/Row_VeryBurnt/Cue", BurnManager::BurnState::VBURNT},
        {"Panel/Row_Excellent/Cue", BurnManager::BurnState::EXCELLENT},
    };
    for (const auto& [path, state] : rows) {
        engine::GameObject* cue = gameObject()->Find(path);
        engine::Image* image = cue ? cue->GetComponent<engine::Image>() : nullptr;
        // A missing cue object, image or mark leaves that row's picture as it was.
        if (const engine::Sprite* mark = bake_cue::For(state); image && mark) {
            image->SetSprite(mark);
        }
    }
}

void Popup_PriceTable::Resume() {
    if (!pausedTheDay) {
        return;
    }
    // Cleared before the sequence changes, so a further call has nothing to undo. If the sequence
    // has left Pause in the meantime, it is not forced back to Open.
    pausedTheDay = false;
    if (Managers::Game().sequence() == GameManager::GameSequence::Pause) {
        Managers::Game().ChangeSequence(GameManager::GameSequence::Open);
    }
}

void Popup_PriceTable::RefreshBurnPrice() {
    const auto& burns = Managers::Data().InGame_BurnData();
    // The text names differ from the labels: Text_Price_Worst takes Burn_Vlow and
    // Text_Price_NotGood takes Burn_Low. A label with no entry in the data keeps the text it had.
    const std::pair<Texts, InGame_BurnLabel> rows[] = {
        {Texts::Text_Price_Worst, InGame_BurnLabel::Burn_Vlow},
        {Texts::Text_Price_NotGood, InGame_BurnLabel::Burn_Low},
        {Texts::Text_Price_Good, InGame_BurnLabel::Burn_Good},
        {Texts::Text_Price_Burnt, InGame_BurnLabel::Burn_Burnt},
        {Texts::Text_Price_VBurnt, InGame_BurnLabel::Burn_Vburnt},
        {Texts::Text_Price_Excellent, InGame_BurnLabel::Burn_Excellent},
    };
    for (const auto& [text, label] : rows) {
        auto burn = burns.find(label);
        if (engine::Text* t = GetText(text); t && burn != burns.end()) {
            t->SetText(engine::Format("{0}", burn->second.price));
        }
    }
}

void Popup_PriceTable::RefreshText() {
    const GameManager& game = Managers::Game();
    // The strings are built here once, so later changes to the chances do not show until
    // RefreshText runs again. The bonus is cut to a whole number, so 12.9 reads as 12.
    const std::pair<Texts, std::string> rows[] = {
        {Texts::Text_BurnExcellent, TrF("price.excellent", game.burnExcellent())},
        {Texts::Text_BurnDouble, TrF("price.double", game.burnDouble)},
        {Texts::Text_BurnSuccess, TrF("price.instant", game.burnSuccess)},
        // What the skills add to every served order, whatever its pastries.
        {Texts::Text_BurnTotalPrice, TrF("price.bonus", engine::TruncateToInt(game.burnPriceBonus()))},
    };
    for (const auto& [text, value] : rows) {
        if (engine::Text* t = GetText(text)) {
            t->SetText(value);
        }
    }
}

void Popup_PriceTable::OnExit() {
    PlayEffectSound("SFX/NormalButtonDown");
    // Close first: a pending level-up opens its selection on top as the day reopens.
    ClosePopupUI();
    Resume();
}
