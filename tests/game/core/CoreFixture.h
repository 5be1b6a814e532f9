/*
 * Sets up the game core for tests without real screens or services: title data comes from an
 * editable map, and what the core asks for goes through `calls` into recorders. SetUp only fills
 * the map, so overrides have to be made before Load parses it and gives the game its daily record.
 * Skill levels wait in `pendingLevels` until ApplyLevels copies them into that record, which must
 * exist by then. The reference members at the end are short names for state inside the recorders.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/text/NetFormat.h"
#include "engine/time/LocalClock.h"
#include "engine/time/Time.h"
#include "game/data/DataManager.h"
#include "game/data/TitleDataChecker.h"
#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "tests/support/FakeCalls.h"

/// The shipped title data (with per-test overrides), a game state holding a new daily record, and
/// recorders bound in place of the screens and managers the core asks.
class CoreFixture : public testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        // Lines still reach the captures; the console stays readable.
        engine::log::SetConsoleEnabled(false);
        // Noon at UTC+9 (540 minutes), so date checks give the same result on every machine.
        engine::LocalClock::SetFixed(*engine::DateTime::FromParts(2024, 5, 10, 12, 0, 0, 0, 540));
        std::string error;
        ASSERT_TRUE(ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json",
                                      titleData, error))
            << error;
        calls.screens.Bind(screens);
        calls.sounds.Bind(effectSounds);
        calls.later.Bind(later);
        calls.services.Bind(dayServices);
    }

    void TearDown() override {
        engine::LocalClock::UseSystem();
        engine::Time::Reset();
        engine::log::SetConsoleEnabled(true);
    }

    /// Parses the title data (after overrides) and gives the game a new daily record.
    void Load() {
        ASSERT_TRUE(data.OnSetData(titleData));
        game.SetDataManager(&data);
        game.SetGameData(std::make_unique<GameData>(true, data));
    }

    // Changes only the text row, so it must run before Load. The row needs at least five fields,
    // since field 4 is overwritten in place.
    void SetTitleSkill(int index, float power, int level) {
        auto& row = titleData["TitleSkill_" + std::to_string(index)];
        auto fields = SplitFields(row);
        fields[4] = engine::FloatText(power);
        row = Join(fields);
        pendingLevels[index] = level;
    }

    void ApplyLevels() {
        for (auto [index, level] : pendingLevels) {
            game.GameData()->repairSkillDict[index] = level;
        }
    }

    // Keeps empty fields, a trailing one included: "a,,b," gives four entries, so Join restores
    // the exact row.
    static std::vector<std::string> SplitFields(const std::string& row) {
        std::vector<std::string> out;
        size_t start = 0;
        while (true) {
            size_t c = row.find(',', start);
            out.push_back(row.substr(start, c == std::string::npos ? std::string::npos : c - start));
            if (c == std::string::npos)
                return out;
            start = c + 1;
        }
    }

    static std::string Join(const std::vector<std::string>& fields) {
        std::string out;
        for (size_t i = 0; i < fields.size(); ++i) {
            out += (i ? "," : "") + fields[i];
        }
        return out;
    }

    float Base(InGame_BaseLabel label) const { return data.InGame_BaseData().at(label); }

    std::map<std::string, std::string> titleData;
    std::map<int, int> pendingLevels;
    DataManager data;
    test::RecordingScreens screens;
    test::RecordingSounds effectSounds;
    test::HeldLaterWork later;
    test::RecordingDay dayServices;
    /// The game screen's roof, for a test that puts it on show (`calls.roof.Attach(roof)`).
    test::RecordingRoof roof;
    GameCalls calls;
    // Takes `calls` in its initialiser, so it must stay declared below it; it is also destroyed
    // first.
    GameManager game{calls};
    std::vector<std::string>& popups = screens.popups;
    std::vector<Define::ADType>& adverts = dayServices.adverts;
    std::vector<std::string>& sounds = effectSounds.sounds;
    std::vector<Define::TimeLimit>& warnings = screens.warnings;
    int& waitOrVisitCalls = dayServices.waitOrVisitCalls;
    int& activeGuests = dayServices.activeGuests;
};
