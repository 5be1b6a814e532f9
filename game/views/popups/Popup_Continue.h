#pragma once

#include <string>

#include "game/present/UI_Popup.h"

/// Offered in the lobby while the service holds an open day of the player: play it on from its
/// last checkpoint, or give it up. Giving up asks once more (the gas spent on it is not returned)
/// before the service closes the day; the close button (and the back key) only closes the popup,
/// and the day is offered again at the next start.
class Popup_Continue : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_Enter, Btn_Abandon, Btn_Close)
    BUNGEO_ENUM(Texts, Text_Message, Text_Enter)

    const char* TypeName() const override { return "Popup_Continue"; }

    static constexpr const char* kOffer = "continue.offer";
    static constexpr const char* kConfirm = "continue.confirm";

    void Init() override;
    /// 이어하기 (or 돌아가기 while asking): the day goes on, or the question is taken back.
    void OnContinueGame();
    /// 그만두기: the first press asks, the second gives the day up on the service.
    void OnExitGame();
    /// The close button: the popup goes, the day stays open.
    void OnClose();

    bool confirming() const { return confirming_; }
    /// The refusal shown after a failed give-up, empty while none is.
    const std::string& problem() const { return problem_; }

private:
    void ShowState();

    bool confirming_ = false;
    bool abandoning_ = false;
    std::string problem_;
};
