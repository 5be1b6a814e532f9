/*
 * Checks the update notes from raw text to shown text, and the decision to ask for an update.
 * ParseNotes turns comma-separated lines into notes and reports the lines it rejects; NotesText
 * turns notes into marked-up text grouped by tag. One test reads the real asset from the source
 * tree, so a bad edit to it fails here. The last test covers the comparison of a published version
 * with the running one and the trimming of the document it is read from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/backend/UpdateListManager.h"
#include "game/backend/VersionManager.h"

namespace {

UpdateList Note(std::string version, int index, std::string tag, std::string inform) {
    return UpdateList{std::move(version), index, std::move(tag), std::move(inform)};
}

}  // namespace

TEST(UpdateNotesTest, ParsesNotesAndReportsBrokenLinesWithoutLosingTheRest) {
    const std::string text =
        "Version,Index,Tag,Inform\n"
        "1.0.0,1,새 기능,첫 번째,무시되는 필드\r\n"
        "1.0.0,2,,태그 없음\n"
        "1.0.1,x,잘못,번호가 글자\n"
        "1.0.1,3,짧음\n"
        "\n"
        "1.0.1,4,개선,마지막\n";
    std::vector<std::string> problems;
    std::vector<UpdateList> notes = UpdateListManager::ParseNotes(text, &problems);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].Version, "1.0.0");
    EXPECT_EQ(notes[0].Index, 1);
    EXPECT_EQ(notes[0].Tag, "새 기능");
    EXPECT_EQ(notes[0].Inform, "첫 번째");  // fields after the fourth are ignored, the CR goes too
    EXPECT_EQ(notes[1].Tag, "");
    EXPECT_EQ(notes[2].Inform, "마지막");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("line 4"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("index"), std::string::npos);
    EXPECT_NE(problems[1].find("line 5"), std::string::npos) << problems[1];
}

TEST(UpdateNotesTest, NotesTextGroupsRunsOfOneTagUnderOneHeading) {
    UpdateListManager m;
    // The marks are read from the object, so the expected strings follow any change to them.
    const std::string v = m.versionFront, t = m.tagFront, i = m.informFront, b = m.allBack;
    const std::string heading = v + "1.0.3 업데이트 " + b + std::string(43, ' ') + "\n";
    struct Case {
        const char* name;
        std::vector<UpdateList> notes;
        std::string expected;
    };
    // An empty line comes before each group, a tag line only if the tag is not empty. Notes that
    // repeat the previous tag follow directly. An empty list gives an empty string, without even
    // the heading.
    const std::vector<Case> cases = {
        {"two groups",
         {Note("1.0.3", 1, "A", "one"), Note("1.0.3", 2, "A", "two"), Note("1.0.3", 3, "B", "three")},
         heading + "\n" + t + "A" + b + "\n" + i + "one" + b + "\n" + i + "two" + b + "\n" + "\n" + t + "B" +
             b + "\n" + i + "three" + b + "\n"},
        {"an untagged note after a group",
         {Note("1.0.3", 1, "A", "one"), Note("1.0.3", 2, "", "plain")},
         heading + "\n" + t + "A" + b + "\n" + i + "one" + b + "\n" + "\n" + i + "plain" + b + "\n"},
        {"an untagged first note", {Note("1.0.3", 1, "", "plain")}, heading + "\n" + i + "plain" + b + "\n"},
        {"no notes", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m.NotesText(c.notes), c.expected);
    }
}

TEST(UpdateNotesTest, ShippedNotesParseCleanlyAndCoverTheRunningVersion) {
    // The asset as the game loads it: the cooked copy, else the checkout's.
    std::vector<std::string> problems;
    // Binary mode keeps carriage returns and the final byte as they are on disk, which the line
    // feed check below depends on.
    std::FILE* f = std::fopen(BUNGEO_SOURCE_DIR "/assets/UpdateList/UpdateList.txt", "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(f);
    std::vector<UpdateList> notes = UpdateListManager::ParseNotes(text, &problems);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // empty() comes first because back() needs at least one character.
    EXPECT_FALSE(text.empty() || text.back() == '\n') << "the asset must not end with a line feed";
    bool current = false;
    for (const UpdateList& n : notes) {
        current = current || n.Version == VersionManager::ApplicationVersion();
    }
    EXPECT_TRUE(current) << "no notes for " << VersionManager::ApplicationVersion();
}

TEST(UpdateNotesTest, OnlyAFetchedDifferentVersionAsksForAnUpdate) {
    struct Case {
        bool fetched;
        std::string published;
        bool asks;
    };
    const std::vector<Case> cases = {
        {true, "1.0.4", true},  {true, "1.0.2", true},    // any difference counts, older too
        {true, "1.0.3", false}, {true, "", false},        // equal; an empty document
        {false, "", false},     {false, "1.0.4", false},  // the request failed
        {true, "1.0.3a", true}, {true, "V1.0.3", true},
    };
    // The comparison is of exact text, not of version order: "1.0.3a" and "V1.0.3" both differ
    // from "1.0.3" and ask.
    for (const Case& c : cases) {
        EXPECT_EQ(VersionManager::AsksForUpdate(c.fetched, c.published, "1.0.3"), c.asks)
            << c.fetched << " \"" << c.published << "\"";
    }
    EXPECT_EQ(VersionManager::ReadVersionDocument("1.0.4\r\n"), "1.0.4");
    // White space alone becomes an empty version, which the table above shows never asks.
    EXPECT_EQ(VersionManager::ReadVersionDocument(" \t\n"), "");
}
