/*
 * Turns the release-note asset into rich text for the notes popup and keeps the last confirmed
 * version in the player preferences. `Load` fills `allList`; `HasUnread` and `Init` call it
 * themselves, while `MarkRead`, `NewestVersion` and `Show` work on the list as last loaded.
 * `MarkRead` therefore stores nothing if no load has filled the list. `Init` offers the versions
 * to the popup, then `Show` copies the selected version's notes into `selectList` and sends their
 * text.
 */
#include "game/backend/UpdateListManager.h"

#include <charconv>

#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/backend/BackendCalls.h"
#include "game/backend/BackendManager.h"
#include "game/present/ResourceManager.h"
#include "game/present/lang/Strings.h"
#include "game/state/Managers.h"

namespace {

constexpr const char* kAsset = "UpdateList/UpdateList";
/// The preference holding the newest version whose notes the player has confirmed.
constexpr const char* kReadKey = "UpdateNotesRead";
/// Pads the heading line so the version's heading spans the text's width.
constexpr int kHeadingPadding = 43;

// Keeps empty parts: "a,,b" gives three parts and an empty text gives one empty part. The parts
// are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

}  // namespace

std::vector<UpdateList> UpdateListManager::ParseNotes(std::string_view text,
                                                      std::vector<std::string>* problems) {
    std::vector<UpdateList> notes;
    std::vector<std::string_view> lines = Split(text, '\n');
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Removes the carriage return of a CRLF file. Otherwise it would end up in `Inform`, and a
        // blank line would be reported as a broken note.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        std::vector<std::string_view> fields = Split(line, ',');
        auto fail = [&](const std::string& why) {
            if (problems) {
                problems->push_back("line " + std::to_string(i + 1) + ": " + why + ": \"" +
                                    std::string(line) + "\"");
            }
        };
        if (fields.size() < 4) {
            fail("a note needs Version,Index,Tag,Inform");
            continue;
        }
        int index = 0;
        auto [end, ec] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), index);
        // The whole field must be used up: "3" passes, "3a" stops early, and an empty, padded or
        // overflowing field sets `ec`.
        if (ec != std::errc() || end != fields[1].data() + fields[1].size()) {
            fail("the index is not a whole number");
            continue;
        }
        notes.push_back(
            UpdateList{std::string(fields[0]), index, std::string(fields[2]), std::string(fields[3])});
    }
    return notes;
}

std::string UpdateListManager::NotesText(const std::vector<UpdateList>& notes) const {
    if (notes.empty()) {
        return {};
    }
    std::string text = versionFront + TrF("update.heading", notes.front().Version) + allBack +
                       std::string(kHeadingPadding, ' ') + "\n";
    // Null until the first note is done, so the first note always opens a group. It points into
    // `notes`, which the loop leaves unchanged.
    const std::string* previousTag = nullptr;
    for (const UpdateList& note : notes) {
        const bool sameGroup = previousTag && note.Tag == *previousTag;
        if (!sameGroup) {
            text += "\n";
        }
        // For the tags "New", "New", "Fix", the first and third notes get a blank line and a tag
        // heading, and the second follows on directly. A group with an empty tag gets the blank
        // line but no heading.
        if (sameGroup || note.Tag.empty()) {
            text += informFront + note.Inform + allBack + "\n";
        } else {
            text += tagFront + note.Tag + allBack + "\n" + informFront + note.Inform + allBack + "\n";
        }
        previousTag = &note.Tag;
    }
    return text;
}

void UpdateListManager::Load() {
    updateSheet = Managers::Resource().LoadText(kAsset);
    // Cleared before the asset is checked, so a missing asset leaves no notes from an earlier
    // load.
    allList.clear();
    if (!updateSheet) {
        engine::log::Error("Update notes: no text asset " + std::string(kAsset));
        return;
    }
    std::vector<std::string> problems;
    allList = ParseNotes(*updateSheet, &problems);
    for (const std::string& p : problems) {
        engine::log::Error("Update notes " + std::string(kAsset) + ", " + p);
    }
}

std::string UpdateListManager::NewestVersion() const {
    // Goes by position in the file and compares no version numbers, so new notes have to be added
    // at the end.
    return allList.empty() ? std::string() : allList.back().Version;
}

bool UpdateListManager::HasUnread() {
    Load();
    const std::string newest = NewestVersion();
    // Tests for inequality only: any stored value other than the last note's version counts as
    // unread.
    return !newest.empty() && engine::PlayerPrefs::GetString(kReadKey) != newest;
}

void UpdateListManager::MarkRead() {
    const std::string newest = NewestVersion();
    // Without notes, the version confirmed earlier stays stored and is not overwritten by an empty
    // one.
    if (!newest.empty()) {
        engine::PlayerPrefs::SetString(kReadKey, newest);
        engine::PlayerPrefs::Save();
    }
}

void UpdateListManager::InitIfUnread() {
    if (HasUnread()) {
        Init();
    }
}

void UpdateListManager::Init() {
    UpdateNotesView* popup = Managers::Backend().calls().startup.Call(&StartupViews::ShowUpdateNotes);
    if (!popup) {
        return;
    }
    Load();
    // Runs backwards to offer the newest version first. `SetVersion` ignores a repeated text, so
    // notes of 1.0, 1.0 and 1.1 give the options 1.1 and 1.0.
    for (auto note = allList.rbegin(); note != allList.rend(); ++note) {
        popup->SetVersion(note->Version);
    }
    Show(*popup);
    engine::log::Info("Update notes shown");
}

void UpdateListManager::Show(UpdateNotesView& popup) {
    const std::string version = popup.GetVersion();
    selectList.clear();
    for (const UpdateList& note : allList) {
        if (note.Version == version) {
            selectList.push_back(note);
        }
    }
    popup.SetUpdateList(NotesText(selectList));
    // Comes after the text is replaced, since whether the popup can be confirmed at once depends
    // on the notes now in it.
    popup.CheckSizeScrollActive();
}
