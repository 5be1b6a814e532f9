#pragma once

// The loading screen and the popups that the start-up managers open. They are views, built above
// the backend client; the root points each link at its view. A link nobody has set is skipped.

#include <functional>
#include <string>

#include "game/state/Define.h"

class UpdateNotesView;

struct StartupLinks {
    /// `Scene_LoadingTitle.SetLoadingText(text)` of the title on show.
    static inline std::function<void(const std::string& text)> loadingText;
    /// A step's opening on the title: the status text, `MoveBarTo(barTarget)`, `ChangeHandle(handle)`.
    static inline std::function<void(const std::string& text, float barTarget, Define::BurnState handle)>
        loadingStep;
    /// The player data are in: the title hides `LoadingGroup`, shows `BaseGroup` and starts the
    /// touch-to-continue delay.
    static inline std::function<void()> loadingDone;
    /// Shows and initialises Popup_Internet with `message`; "다시 시도" runs `retry`.
    static inline std::function<void(std::string message, std::function<void()> retry)> showInternet;
    /// Shows and initialises Popup_RequestVersion with the newest and the running version.
    static inline std::function<void(const std::string& newVersion, const std::string& nowVersion)>
        showRequestVersion;
    /// Shows and initialises Popup_Update; none when it cannot be shown.
    static inline std::function<UpdateNotesView*()> showUpdateNotes;

    /// Forgets every link (tests, the root going away).
    static void Reset() {
        loadingText = nullptr;
        loadingStep = nullptr;
        loadingDone = nullptr;
        showInternet = nullptr;
        showRequestVersion = nullptr;
        showUpdateNotes = nullptr;
    }
};
