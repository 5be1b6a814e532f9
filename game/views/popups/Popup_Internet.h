#pragma once

#include <functional>
#include <string>

#include "game/present/UI_Popup.h"

/// Says that the connection failed and offers "다시 시도" (the failed step again) and "종료" (quit).
/// Shown by the connectivity probes and by start-up calls the backend refused.
class Popup_Internet : public UI_Popup {
    BUNGEO_ENUM(Texts, Text_Message)
    BUNGEO_ENUM(Buttons, Btn_Retry, Btn_Quit)

public:
    const char* TypeName() const override { return "Popup_Internet"; }

    static constexpr const char* kDefaultMessage = "internet.default";

    void Init() override;
    /// The popup's text; empty for the default one.
    void SetMessage(const std::string& message);
    /// What "다시 시도" runs after closing the popup; without one the button is hidden.
    void SetRetry(std::function<void()> retry);

    std::string message() const;

private:
    void OnClickRetry();
    void OnClickQuit();

    std::function<void()> retry_;
};
