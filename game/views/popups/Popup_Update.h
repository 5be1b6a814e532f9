#pragma once

#include <string>

#include "game/backend/UpdateListManager.h"
#include "game/present/UI_Popup.h"

/// The update notes: a drop-down of versions and the notes of the selected one as rich text in a
/// scroll view. When the notes are longer than the view, "확인" becomes usable only once the player
/// has scrolled to their end; until then the locked button says so. "확인" marks the notes read, so
/// they open by themselves again only when a newer version's notes come.
class Popup_Update : public UI_Popup, public UpdateNotesView {
public:
    static constexpr const char* kOkLabel = "common.ok";
    static constexpr const char* kScrollHint = "update.scroll_hint";

    BUNGEO_ENUM(Dropdowns, Dropdown_Version)
    BUNGEO_ENUM(Scrollbars, Scrollbar_Update)
    BUNGEO_ENUM(Texts, Text_Update)
    BUNGEO_ENUM(Buttons, Btn_Ok)

    const char* TypeName() const override { return "Popup_Update"; }

    void Init() override;
    /// Adds a version to the drop-down unless an option with that text exists.
    void SetVersion(const std::string& version) override;
    /// The text of the selected option; empty when there is none.
    std::string GetVersion() const override;
    /// Replaces the notes and scrolls back to their top.
    void SetUpdateList(const std::string& text) override;
    /// Enables Btn_Ok when the notes fit the visible area; otherwise disables it and follows the
    /// scroll bar, enabling it at the end of the scroll.
    void CheckSizeScrollActive() override;

protected:
    void OnDestroy() override;

private:
    void OnClickDropdown();
    void OnChangeVersion();
    void OnClickOk();
    void FollowScrollbar(bool follow);
    void SetOkEnabled(bool enabled);

    int scrollListener = 0;
};
