/*
 * Builds a headless game for cart skill tests and lets them see what a skill changed. A test first
 * edits the title data, held as text in the fixture, then calls `StartDay`, which parses that text
 * and installs fresh records in the shared managers. Stats, skill rows and levels are read through
 * those managers, so they need a started day. Subtracting a reading taken before an action from
 * one taken after it leaves the difference, which can be printed by field name.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "game/data/DataManager.h"
#include "game/data/Labels.h"
#include "game/data/TitleDataChecker.h"
#include "game/skills/SkillManager.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "tests/support/FakeCalls.h"
#include "tests/support/Harness.h"

/// The day's derived stats and the stored progress that the cart skills change, as one row of
/// numbers that two moments of a day can be compared by.
struct DayStats {
    // Each value indexes both `kNames` and `v`, so a new field goes at the same position here, in
    // the names and in the list in `Read`, and before `kFields`, which doubles as the array size.
    enum Field {
        heatPushIncrease,
        heatPerDecrease,
        guestWaitMax,
        guestPatientMax,
        guestVisitDelay,
        burnPriceBonus,
        burnCookTimeBonus,
        burnExcellent,
        cartExpBonus,
        burnDouble,
        burnSuccess,
        guestPatientPerDecrease,
        cartHeatLimit,
        finallyResult,
        successTime,
        failedTime,
        cleanerPrice,
        openTime,
        totalOpenTime,
        dayGold,
        kFields
    };
    // A name left out still compiles and leaves a null pointer at the end, which `Changes` could
    // then stream.
    static constexpr const char* kNames[kFields] = {
        "heatPushIncrease", "heatPerDecrease", "guestWaitMax",      "guestPatientMax",
        "guestVisitDelay",  "burnPriceBonus",  "burnCookTimeBonus", "burnExcellent",
        "cartExpBonus",     "burnDouble",      "burnSuccess",       "guestPatientPerDecrease",
        "cartHeatLimit",    "finallyResult",   "successTime",       "failedTime",
        "cleanerPrice",     "openTime",        "totalOpenTime",     "dayGold",
    };

    // Dereferences the save record, so a day must have been started. The casts are needed because
    // brace initialisation rejects implicit narrowing to float; whole numbers stay exact up to
    // 16,777,216.
    static DayStats Read() {
        const GameManager& g = Managers::Game();
        const SaveData& d = *g.SaveData();
        return {{g.heatPushIncrease,
                 g.heatPerDecrease,
                 static_cast<float>(g.guestWaitMax()),
                 g.guestPatientMax,
                 g.guestVisitDelay,
                 g.burnPriceBonus(),
                 g.burnCookTimeBonus,
                 g.burnExcellent(),
                 g.cartExpBonus,
                 g.burnDouble,
                 g.burnSuccess,
                 g.guestPatientPerDecrease,
                 g.cartHeatLimit(),
                 g.finallyResult,
                 g.successTime,
                 g.failedTime,
                 static_cast<float>(g.cleanerPrice()),
                 d.openTime,
                 d.totalOpenTime,
                 static_cast<float>(d.burnGold)}};
    }

    // Meant as later minus earlier: 130 gold after and 100 before give 30.
    DayStats operator-(const DayStats& o) const {
        DayStats r;
        for (int i = 0; i < kFields; ++i) {
            r.v[static_cast<size_t>(i)] = v[static_cast<size_t>(i)] - o.v[static_cast<size_t>(i)];
        }
        return r;
    }

    /// "field: value" for every field that is not 0.
    std::string Changes() const {
        std::ostringstream os;
        for (int i = 0; i < kFields; ++i) {
            // No tolerance is needed, since a finite value that did not move subtracts to exactly
            // 0.
            if (v[static_cast<size_t>(i)] != 0) {
                os << kNames[i] << ": " << v[static_cast<size_t>(i)] << "; ";
            }
        }
        return os.str();
    }

    std::array<float, kFields> v{};
};

/// The engine headless with the root's managers, the shipped title data (open time far from the
/// warnings; per-test overrides before `StartDay`), a daily record and a new day's record.
class SkillsFixture : public ::testing::Test, protected test::RootFakes, public test::Harness {
protected:
    void SetUp() override {
        engine::log::SetConsoleEnabled(false);
        std::string error;
        ASSERT_TRUE(ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json",
                                      titleData, error))
            << error;
        titleData["OpenTimeMax"] = "2049";
    }
    // GoogleTest runs this even when `SetUp` fails, so the console comes back on for later tests.
    void TearDown() override { engine::log::SetConsoleEnabled(true); }

    /// Sets fields of a cart skill's row (`index`,`weight`,`name`,`description`,`tip`,`maxLevel`,
    /// `plusPower`,`minusPower`): field number → new text.
    void SetCartSkillFields(InGame_CartSkillLabel label, const std::map<int, std::string>& fields) {
        std::string& row = titleData[std::string(Labels::Name(label))];
        std::vector<std::string> parts;
        std::stringstream in(row);
        // Splits on every comma without quoting, so a replacement text must not contain one. A
        // trailing empty field is dropped: "a,b," yields two parts.
        for (std::string part; std::getline(in, part, ',');) {
            parts.push_back(part);
        }
        for (const auto& [i, text] : fields) {
            // `at` throws for a field number the row does not have; a label without a row has no
            // parts, so it throws too.
            parts.at(static_cast<size_t>(i)) = text;
        }
        row.clear();
        for (size_t i = 0; i < parts.size(); ++i) {
            // Replacing field 1 of "3,10,x" with "0" gives "3,0,x".
            row += (i ? "," : "") + parts[i];
        }
    }
    void SetAllCartSkillFields(const std::map<int, std::string>& fields) {
        // Covers the labels with values 0 to 44; the bound has to follow the enum.
        for (int k = 0; k < 45; ++k) {
            SetCartSkillFields(static_cast<InGame_CartSkillLabel>(k), fields);
        }
    }

    /// Parses the title data and gives the game a daily record and a new day's record.
    void StartDay() {
        // Parsing comes first because both records are built from the parsed data.
        ASSERT_TRUE(Managers::Data().OnSetData(titleData))
            << (Managers::Data().Problems().empty() ? "" : Managers::Data().Problems().front());
        GameManager& game = Managers::Game();
        game.SetGameData(std::make_unique<GameData>(true, Managers::Data()));
        game.SetSaveData(std::make_unique<SaveData>(true, Managers::Data(), game));
    }

    const CartSkill& Record(InGame_CartSkillLabel label) const {
        return Managers::Data().InGame_CartSkillData().at(label);
    }
    // The reference points into the current save, so a test sets a level by assigning to it. Fetch
    // it again after another `StartDay`.
    int& Level(InGame_CartSkillLabel label) {
        return Managers::Game().SaveData()->selectSkillDict[static_cast<int>(label)];
    }

    // GoogleTest creates a new fixture object for each test, so edits here do not carry over.
    std::map<std::string, std::string> titleData;
};
