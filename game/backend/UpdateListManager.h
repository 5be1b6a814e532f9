#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/backend/UpdateList.h"

/// The notes popup as the notes fill it (Popup_Update): its drop-down of versions and its text.
class UpdateNotesView {
public:
    /// Adds a version to the drop-down unless an option with that text exists.
    virtual void SetVersion(const std::string& version) = 0;
    /// The text of the selected option; empty when there is none.
    virtual std::string GetVersion() const = 0;
    /// Replaces the notes and scrolls back to their top.
    virtual void SetUpdateList(const std::string& text) = 0;
    /// Lets the popup be confirmed at once or only once the notes have been scrolled to their end.
    virtual void CheckSizeScrollActive() = 0;

protected:
    ~UpdateNotesView() = default;
};

/// The update notes: the release notes of the text asset "UpdateList/UpdateList", shown one version
/// at a time in Popup_Update, chosen from a drop-down of every version (newest first).
///
/// The asset: a header line, then one note a line, "Version,Index,Tag,Inform"; fields after the
/// fourth are ignored (a note cannot hold a comma). Notes of one version stand together in display
/// order; a run of notes with the same tag forms a group.
class UpdateListManager {
public:
    /// Opens the notes: shows and initialises Popup_Update, reloads the asset, fills the drop-down
    /// and shows the selected version. Nothing when the popup cannot be shown.
    void Init();
    /// Opens the notes at start-up only when they hold a version this player has not confirmed yet.
    void InitIfUnread();
    /// Whether the notes (reloaded from the asset) hold a newer version than the one confirmed last.
    bool HasUnread();
    /// The player confirmed the notes: they are not opened by themselves again until a newer
    /// version's notes are added.
    void MarkRead();
    /// The version of the asset's last note (the file lists the oldest first); empty without notes.
    std::string NewestVersion() const;
    /// Fills the popup with the notes of the version selected in its drop-down.
    void Show(UpdateNotesView& popup);

    /// The notes of an asset's text. A line with fewer than four fields or a second field that is
    /// not a whole number is left out, with a line in `problems` naming it; an empty line (such as
    /// an editor's final line feed) is skipped.
    static std::vector<UpdateList> ParseNotes(std::string_view text,
                                              std::vector<std::string>* problems = nullptr);
    /// The rich text of one version's notes (`notes` all of one version, in file order).
    std::string NotesText(const std::vector<UpdateList>& notes) const;
    /// Reloads the asset into `allList`, logging broken lines.
    void Load();

    std::optional<std::string> updateSheet;
    std::vector<UpdateList> allList;
    std::vector<UpdateList> selectList;
    std::string versionFront = "<color=#4e4e6b> <size=45>";
    std::string tagFront = "<color=#4e4e6b> <size=40>";
    std::string informFront = "<color=#4e4e6b> <size=38>";
    std::string allBack = "</size> </color>";
};
