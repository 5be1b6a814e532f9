/*
 * Runs the lobby screen: it polls the wallet each update, shows gains beside it, and opens a
 * business day through the backend. A start goes through local checks first, then an asynchronous
 * request whose answer either changes the scene or explains the refusal. Gains are shown by
 * routines that overlap, and a serial number per currency decides which of them may still touch
 * the label. The gas texts are written through the LobbyGas interface, attached at the end of Init
 * and detached on destruction.
 */
#include "game/views/lobby/Scene_Lobby.h"

#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/backend/BackendManager.h"
#include "game/backend/UpdateListManager.h"
#include "game/backend/VersionManager.h"
#include "game/data/DataManager.h"
#include "game/economy/ADManager.h"
#include "game/present/UIManager.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/views/effects/Alarm.h"
#include "service/api/Error.h"

void Scene_Lobby::Init() {
    SetUpdateOnDemand(true);  // the wallet's figures follow what other frames change
    Bind<engine::Text, Texts>();
    Bind<engine::Button, Buttons>();
    Bind<engine::Toggle, Toggles>();
    BindEvent(GetButton(Buttons::Btn_Option), this, &Scene_Lobby::OnOption);
    BindEvent(GetButton(Buttons::Btn_Attendance), this, &Scene_Lobby::OnAttendance);
    BindEvent(GetButton(Buttons::Btn_GameStart), this, &Scene_Lobby::OnGameStart);
    BindEvent(GetButton(Buttons::Btn_Shop), this, &Scene_Lobby::OnShop);
    BindEvent(GetButton(Buttons::Btn_Repair), this, &Scene_Lobby::OnRepair);
    BindEvent(GetButton(Buttons::Btn_Notice), this, &Scene_Lobby::OnNotice);
    if (engine::Toggle* boost = GetToggle(Toggles::Toggle_Boost)) {
        // Holds the lobby weakly, so a change of the toggle after the lobby is gone does nothing.
        boost->onValueChanged.AddListener([self = engine::Weak<Scene_Lobby>(this)](bool on) {
            if (Scene_Lobby* lobby = self.Get()) {
                lobby->OnBoostChanged(on);
            }
        });
    }
    if (engine::Text* version = GetText(Texts::Text_AppVersion)) {
        version->SetText("v." + VersionManager::ApplicationVersion());
    }

    // GainText reads the label itself, so the labels must start empty for it to report that no
    // gain is on show.
    for (Texts gain : {Texts::Text_GoldGain, Texts::Text_GemGain}) {
        if (engine::Text* text = GetText(gain)) {
            text->SetText("");
        }
    }
    SettingWallet();

    // Attached after the binding, because SettingGasTimer and SettingGasCount look up texts that
    // Bind has to register first.
    Managers::Calls().lobby.Attach(*this, *this);
}

void Scene_Lobby::Update() {
    SettingWallet();
}

void Scene_Lobby::SettingWallet() {
    const GameManager& game = Managers::Game();
    const std::pair<Texts, int> figures[] = {{Texts::Text_Gold, game.burnGold()},
                                             {Texts::Text_Gem, game.burnGem()}};
    // Runs parallel to `figures`: gold first, gems second. The remembered values start at -1, so a
    // balance of 0 is still written on the first pass.
    int* shown[] = {&shownGold, &shownGem};
    for (size_t i = 0; i < 2; ++i) {
        if (*shown[i] == figures[i].second) {
            continue;
        }
        *shown[i] = figures[i].second;
        if (engine::Text* text = GetText(figures[i].first)) {
            text->SetText(engine::Format("{0:N0}", figures[i].second));
        }
    }
}

void Scene_Lobby::ShowGain(Define::GoodsType goods, int amount) {
    if (amount <= 0) {
        return;
    }
    // Gold and gems each have their own running sum; other goods get a null pointer and leave
    // without a trace.
    int* sum = goods == Define::GoodsType::Burngold  ? &goldGain
               : goods == Define::GoodsType::Burngem ? &gemGain
                                                     : nullptr;
    if (!sum) {
        return;
    }
    const Texts which = goods == Define::GoodsType::Burngold ? Texts::Text_GoldGain : Texts::Text_GemGain;
    engine::Text* text = GetText(which);
    if (!text) {
        return;
    }
    *sum += amount;
    // A gain may arrive while the previous one is fading. The fade is stopped and the alpha set
    // back to 1, or the new sum would appear half transparent and go on vanishing. A gain of 100
    // followed by 50 reads \"+100\", then \"+150\".
    engine::tween::Kill(text);
    text->SetText(engine::Format("+{0:N0}", *sum));
    text->SetColor(engine::Color{text->color().r, text->color().g, text->color().b, 1});
    SettingWallet();
    int& serial = goods == Define::GoodsType::Burngold ? goldSerial : gemSerial;
    // Raising the serial retires the routines started before. With gains at 0 and 1 second, the
    // first routine wakes at 2.5, finds serial 2 instead of its own 1 and leaves; the second fades
    // from 3.5 to 4.0 seconds.
    engine::StartRoutine(this, FadeGain(which, ++serial));
}

std::string Scene_Lobby::GainText(Define::GoodsType goods) const {
    const Texts which = goods == Define::GoodsType::Burngold ? Texts::Text_GoldGain : Texts::Text_GemGain;
    engine::Text* text = GetText(which);
    return text ? text->text() : std::string();
}

engine::Routine Scene_Lobby::FadeGain(Texts which, int serial) {
    // On real time: the lobby's clock never stops, but a popup may have stopped the game clock.
    const int& current = which == Texts::Text_GoldGain ? goldSerial : gemSerial;
    // `current` is a reference to the counter, not a copy, so the comparisons after each wait see
    // gains that came in the meantime.
    co_await engine::WaitForSecondsRealtime(kGainShow);
    if (serial != current) {
        co_return;  // a later gain restarted the showing
    }
    if (engine::Text* text = GetText(which)) {
        engine::tween::Fade(text, 0, kGainFade).SetEase(engine::Ease::Linear).SetUpdate(true);
    }
    co_await engine::WaitForSecondsRealtime(kGainFade);
    // Checked again because a gain may have come during the fade. Its text and the sum it was
    // added to must then survive; the sum returns to 0 only when the last showing has run out.
    if (serial != current) {
        co_return;
    }
    if (engine::Text* text = GetText(which)) {
        text->SetText("");
    }
    (which == Texts::Text_GoldGain ? goldGain : gemGain) = 0;
}

void Scene_Lobby::OnDestroy() {
    // The root may already be gone when the lobby is destroyed, so it is tested before the detach.
    if (Managers* root = Managers::Instance()) {
        root->calls().lobby.Detach(*this);
    }
}

void Scene_Lobby::SettingGasTimer() {
    if (engine::Text* text = GetText(Texts::Text_GasTimer)) {
        std::array<int, 2> t = GameManager::GetTimes(Managers::Game().fireGasTimer());
        text->SetText(engine::Format("{0:D2}:{1:D2}", t[0], t[1]));
    }
}

void Scene_Lobby::SettingGasCount() {
    if (engine::Text* text = GetText(Texts::Text_GasCount)) {
        const GameManager& game = Managers::Game();
        text->SetText(engine::Format("{0}/{1}", game.fireGas(), game.fireGasMax));
        // The text's width can change with its digits, so the layout is redone at once.
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(text->transform());
    }
}

bool Scene_Lobby::BoostOn() const {
    engine::Toggle* boost = GetToggle(Toggles::Toggle_Boost);
    // A missing toggle counts as no boost.
    return boost && boost->isOn();
}

float Scene_Lobby::StartCostValue(bool boost) const {
    float cost = Managers::Data().TitleValue(Label_TitleData::GameStart_ConsumeGas);
    return boost ? cost * 2 : cost;
}

int Scene_Lobby::GameStartCost() const {
    // The doubling comes before the cut: a title value of 2.5 costs 2 without boost and 5 with it,
    // not 4.
    return static_cast<int>(StartCostValue(BoostOn()));
}

void Scene_Lobby::ShowPopup(const char* name) {
    PlayEffectSound("SFX/NormalButtonDown");
    if (UI_Popup* popup = Managers::UI().ShowPopupUI<UI_Popup>(name)) {
        popup->Init();
    }
}

void Scene_Lobby::OnOption() {
    ShowPopup("Popup_Option");
}

void Scene_Lobby::OnAttendance() {
    ShowPopup("Popup_Attendance");
}

void Scene_Lobby::OnShop() {
    ShowPopup("Popup_Shop");
}

void Scene_Lobby::OnRepair() {
    ShowPopup("Popup_Repair");
}

void Scene_Lobby::OnNotice() {
    PlayEffectSound("SFX/NormalButtonDown");
    Managers::UpdateList().Init();
}

void Scene_Lobby::OnGameStart() {
    PlayEffectSound("SFX/NormalButtonDown");
    if (starting_) {
        return;
    }
    const int cost = GameStartCost();
    GameManager& game = Managers::Game();
    // Tested before the gas, so a player who has too little for a new day can still return to the
    // open one.
    if (const SaveData* open = game.SaveData(); open && !open->dayId.empty()) {
        // The service holds an unfinished day: it is offered again instead of a new one.
        ShowPopup("Popup_Continue");
        return;
    }
    // This check uses the count held by the game and saves a request. The service can still refuse
    // for the same reason, and ShowRefusal then opens the same popup.
    if (game.fireGas() < cost) {
        if (UI_Popup* notice = Managers::UI().ShowPopupUI<UI_Popup>("Popup_Notice")) {
            notice->Init();
        }
        return;
    }
    // The day opens on the service's answer: its gas spent there, its id given.
    starting_ = true;
    Managers::Backend().StartDay(
        BoostOn(), [self = engine::Weak<Scene_Lobby>(this)](const BackendManager::DayOutcome& outcome) {
            Scene_Lobby* lobby = self.Get();
            if (lobby) {
                // Cleared on success and on refusal alike, so that a refused start can be tried
                // again.
                lobby->starting_ = false;
            }
            GameManager& game = Managers::Game();
            if (!outcome.error) {
                // The triple cash-up takes only a receipt advert loaded during the day: one loaded in
                // the lobby before this start is replaced.
                if (ADManager::Rewarded& rewarded = Managers::AD().rewarded; rewarded.isInit) {
                    rewarded.ClearGift(Define::ADType::Rewarded_Receipt);
                }
                // The day is open at the service by now, so the scene changes even if the lobby
                // object is gone. Only the refusals below need the lobby.
                game.ChangeScene(Define::Scene::Game);
                return;
            }
            if (!lobby) {
                return;
            }
            // The save data are read again, since they may have come to hold an open day since the
            // click. Offering that day takes precedence over the refusal message.
            if (const SaveData* open = game.SaveData(); open && !open->dayId.empty()) {
                lobby->ShowPopup("Popup_Continue");
                return;
            }
            lobby->ShowRefusal(outcome);
        });
}

void Scene_Lobby::ShowRefusal(const BackendManager::DayOutcome& outcome) {
    // Stored before the branch, so lastRefusal gives the sentence whichever popup or alarm is
    // shown.
    lastRefusal_ = outcome.message;
    if (outcome.error && outcome.error->code == service::errc::kInsufficientFunds) {
        // The service counts the gas: the shortage popup with its ways to more.
        if (UI_Popup* notice = Managers::UI().ShowPopupUI<UI_Popup>("Popup_Notice")) {
            notice->Init();
        }
        return;
    }
    if (Alarm* alarm = Managers::UI().MakeAlarm()) {
        alarm->InitMessage(outcome.message);
    }
}

void Scene_Lobby::OnBoostChanged(bool isOn) {
    PlayEffectSound("SFX/ToggleSound");
    if (engine::Text* text = GetText(Texts::Text_Decrease)) {
        // Takes the state from the argument instead of reading the toggle, and shows the cost
        // before it is cut to a whole number.
        text->SetText(engine::Format("-{0}", StartCostValue(isOn)));
    }
}
