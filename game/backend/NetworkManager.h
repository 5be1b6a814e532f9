#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/state/Define.h"

namespace engine::net {
struct HttpResponse;
}

/// The connectivity component on "@Managers": before each start-up call to the backend (and before
/// the saves on pause and quit, and the advert operations) it probes `checkURL` and goes on only
/// when the device is online. It also drives the loading screen's steps (through `StartupViews`):
/// status line, bar target and handle state per step. An offline probe shows Popup_Internet, whose
/// "다시 시도" runs the failed step again. Its routines and probes survive scene changes with the root
/// object.
class NetworkManager : public engine::Behaviour {
public:
    const char* TypeName() const override { return "NetworkManager"; }

    /// Stores the account (its id and secret, from the local profile) and starts the loading steps.
    void SetAccount(std::string account, std::string secret);
    /// The account's id, which may be shown (the options screen); the secret never is.
    const std::string& account() const { return account_; }
    const std::string& secret() const { return secret_; }

    void CheckInternet();
    void CheckInternetLogin();
    void CheckInternetTitleData();
    void CheckInternetUserData();
    void CheckInternetVirtualCurrencies();
    void CheckInternetSave();
    void CheckShowConnection(Define::ADType type);
    void CheckReloadConnection(Define::ADType type);
    void CheckReloadConnection();

    /// Popup_Internet with `message` (the default text when empty); "다시 시도" closes it and runs
    /// `retry`, which may be empty (then only "종료" is offered).
    void ShowInternetPopup(std::string message, std::function<void()> retry);

    /// The probe's address; empty for the backend's own health check (BackendSettings).
    std::string checkURL;
    bool isTitleDataSuccess = false;
    bool isUserDataSuccess = false;
    bool isVirtualCurrenciesSuccess = false;

private:
    using Then = std::function<void(bool online, const engine::net::HttpResponse& answer)>;
    void Init();
    /// One probe of `checkURL`; `then` runs on the main thread with the outcome, unless this
    /// component has gone by then.
    void Probe(Then then);
    /// The step's opening on the title screen: status text, bar target and handle state.
    void BeginStep(const std::string& text, float barTarget, Define::BurnState handleState);
    void SetText(const std::string& text);
    void ShowOffline(const engine::net::HttpResponse& answer, std::function<void()> retry);

    std::string account_;
    std::string secret_;
};
