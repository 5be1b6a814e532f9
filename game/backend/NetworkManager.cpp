/*
 * Gates the calls to the backend behind a connectivity probe. A loading step posts its opening to
 * the loading screen, sends one probe and, in the probe's callback, either calls the backend
 * manager or opens the internet popup with a retry that runs the same step from its start. The
 * steps do not call one another: after an online probe, control passes to the backend manager. The
 * currency and save checks work the same way without touching the loading screen. The advert
 * checks never open the popup, and a failed one is not retried here.
 */
#include "game/backend/NetworkManager.h"

#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "game/backend/BackendCalls.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendSettings.h"
#include "game/present/PlayerErrorText.h"
#include "game/present/lang/Strings.h"
#include "game/state/Managers.h"

namespace {

/// The most of a server's answer shown on the popup.
constexpr size_t kMessageLimit = 320;

using BurnState = Define::BurnState;

}  // namespace

// Both fields are stored before `Init` starts the first step, because `CheckInternetLogin` later
// puts `account_` into the welcome line. A second call replaces the account and starts again from
// `CheckInternet`.
void NetworkManager::SetAccount(std::string account, std::string secret) {
    account_ = std::move(account);
    secret_ = std::move(secret);
    Init();
}

void NetworkManager::Init() {
    CheckInternet();
}

void NetworkManager::Probe(Then then) {
    // The default address is the backend's own health check, which needs the connection open.
    Managers::Backend().Connect();
    // A non-empty `checkURL` wins over the address from the settings.
    const std::string url = checkURL.empty() ? BackendSettings::Current().ProbeUrl() : checkURL;
    // The steps hand in callbacks that capture a bare `this`, so `then` must not run once the
    // component is gone. The weak handle is tested first for that reason, and a late answer is
    // dropped.
    engine::Weak<NetworkManager> self(this);
    engine::net::Http::Get(url, [self, then = std::move(then)](const engine::net::HttpResponse& answer) {
        if (!self) {
            return;
        }
        // A server that answers with an error status counts as offline too; `ShowOffline` tells
        // that case from a request without an answer by looking at `answered`.
        bool online = answer.Succeeded();
        if (!online) {
            engine::log::Warning("Connectivity probe failed: " + answer.Describe());
        }
        then(online, answer);
    });
}

// The steps pass the bar targets 5, 20, 50 and 100, so the bar moves forward through the load. A
// retry sends its step's own target again.
void NetworkManager::BeginStep(const std::string& text, float barTarget, BurnState handleState) {
    Managers::Backend().calls().startup.Call(&StartupViews::LoadingStep, text, barTarget, handleState);
}

void NetworkManager::SetText(const std::string& text) {
    Managers::Backend().calls().startup.Call(&StartupViews::LoadingText, text);
}

void NetworkManager::CheckInternet() {
    BeginStep(Tr("loading.check"), 5, BurnState::DOUGH);
    Probe([this](bool online, const engine::net::HttpResponse& answer) {
        engine::log::Info("인터넷1");
        if (online) {
            Managers::Backend().Init();
            SetText(Tr("loading.online"));
        } else {
            SetText(Tr("loading.offline"));
            // The retry repeats the whole step, so the checking text replaces the offline text
            // before the new probe goes out.
            ShowOffline(answer, [this] { CheckInternet(); });
        }
    });
}

void NetworkManager::CheckInternetLogin() {
    BeginStep(Tr("loading.login"), 20, BurnState::VLOW);
    Probe([this](bool online, const engine::net::HttpResponse& answer) {
        engine::log::Info("로그인2");
        if (online) {
            Managers::Backend().Login();
            // Only the id goes into the visible text; the secret must stay out of it.
            SetText(TrF("loading.welcome", account_));
        } else {
            SetText(Tr("loading.login_failed"));
            ShowOffline(answer, [this] { CheckInternetLogin(); });
        }
    });
}

void NetworkManager::CheckInternetTitleData() {
    BeginStep(Tr("loading.title_data"), 50, BurnState::LOW);
    Probe([this](bool online, const engine::net::HttpResponse& answer) {
        engine::log::Info("타이틀3");
        // Records the outcome of the latest probe, set before the title data are requested. A
        // failed probe puts it back to false.
        isTitleDataSuccess = online;
        if (online) {
            Managers::Backend().GetTitleData();
            SetText(Tr("loading.title_data_done"));
        } else {
            SetText(Tr("loading.title_data_failed"));
            ShowOffline(answer, [this] { CheckInternetTitleData(); });
        }
    });
}

void NetworkManager::CheckInternetUserData() {
    BeginStep(Tr("loading.user_data"), 100, BurnState::VBURNT);
    Probe([this](bool online, const engine::net::HttpResponse& answer) {
        engine::log::Info("유저4");
        isUserDataSuccess = online;
        if (online) {
            Managers::Loading_Init();
            Managers::Backend().GetUserData();
            SetText(Tr("loading.user_data_done"));
            // Posted last, once `GetUserData` has returned. The offline branch does not post it,
            // so the title gets it only after a retry has come back through this branch.
            Managers::Backend().calls().startup.Call(&StartupViews::LoadingDone);
        } else {
            SetText(Tr("loading.user_data_failed"));
            ShowOffline(answer, [this] { CheckInternetUserData(); });
        }
    });
}

// Has no `BeginStep` or `SetText`, so it leaves the title's text and bar alone; the popup is its
// only visible sign of a failure.
void NetworkManager::CheckInternetVirtualCurrencies() {
    Probe([this](bool online, const engine::net::HttpResponse& answer) {
        engine::log::Info("재화5");
        isVirtualCurrenciesSuccess = online;
        if (online) {
            Managers::Backend().GetVirtualCurrencies();
        } else {
            ShowOffline(answer, [this] { CheckInternetVirtualCurrencies(); });
        }
    });
}

// The save is started from the probe's callback, so a caller must not take the return of this
// function as a sign that the save has run.
void NetworkManager::CheckInternetSave() {
    Probe([this](bool online, const engine::net::HttpResponse& answer) {
        if (online) {
            Managers::Backend().Save();
        } else {
            ShowOffline(answer, [this] { CheckInternetSave(); });
        }
    });
}

// Offline, the advert side is told through `ShowAdOffline` with the same type, in place of the
// internet popup. The callback needs only `type`, yet `Probe` still drops it when the component is
// gone.
void NetworkManager::CheckShowConnection(Define::ADType type) {
    Probe([type](bool online, const engine::net::HttpResponse&) {
        if (!online) {
            engine::log::Info("인터넷 연결하셈");
            Managers::Backend().calls().adverts.Call(&AdvertCalls::ShowAdOffline, type);
            return;
        }
        engine::log::Info("인터넷 확인! 광고 재생");
        Managers::Backend().calls().adverts.Call(&AdvertCalls::ShowAd, type);
    });
}

// Clears the rewarded gift of one advert type. Offline it only logs, leaving the gift as it was
// until some caller asks again.
void NetworkManager::CheckReloadConnection(Define::ADType type) {
    Probe([type](bool online, const engine::net::HttpResponse&) {
        if (!online) {
            engine::log::Info("인터넷 연결하셈");
            return;
        }
        engine::log::Info("인터넷 확인! 광고 초기화");
        Managers::Backend().calls().adverts.Call(&AdvertCalls::ClearRewardedGift, type);
    });
}

// The overload without a type is the interstitial counterpart, since that gift is not kept per
// type at this call.
void NetworkManager::CheckReloadConnection() {
    Probe([](bool online, const engine::net::HttpResponse&) {
        if (!online) {
            engine::log::Info("인터넷 연결하셈");
            return;
        }
        engine::log::Info("인터넷 확인! 광고 초기화");
        Managers::Backend().calls().adverts.Call(&AdvertCalls::ClearInterstitialGift);
    });
}

// Chooses the popup's message from three cases, tested in this order: an error answer, a request
// refused with its own player message, and anything else, where the message stays empty and the
// popup falls back to its default text.
void NetworkManager::ShowOffline(const engine::net::HttpResponse& answer, std::function<void()> retry) {
    std::string message;
    // A server that answered with an error status says why (the in-process service lists what kept
    // it from starting): that goes to the log, the player reads what it means. A request that got no
    // answer gets the popup's own text.
    if (answer.answered) {
        // The cut comes before the trimming, so a line break that the cut leaves at the end goes
        // as well. A body of "error\r\n" is logged as "error".
        std::string detail = answer.body.substr(0, kMessageLimit);
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) {
            detail.pop_back();
        }
        // Logged before the next line, which moves `detail` away.
        engine::log::Error("The backend answered " + answer.Describe() + ": " + detail);
        message = PlayerErrorText(ProbeAnswerError(answer.status, std::move(detail)));
    } else if (!answer.playerMessage.empty()) {
        // Not sent because it would not have been safe: saying "no internet" would mislead.
        message = answer.playerMessage;
        engine::log::Error("Connectivity probe refused: " + answer.Describe());
    }
    ShowInternetPopup(std::move(message), std::move(retry));
}

void NetworkManager::ShowInternetPopup(std::string message, std::function<void()> retry) {
    Managers::Backend().calls().startup.Call(&StartupViews::ShowInternet, std::move(message),
                                             std::move(retry));
}
