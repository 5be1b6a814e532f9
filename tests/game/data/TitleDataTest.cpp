/*
 * Checks the shipped title data and hand-written rows against the parser, the checker and the data
 * manager. One helper reads the shipped table into a map of key to text, which goes either to
 * CheckTitleData or into a new DataManager. Some tests then calculate with the parsed values, so
 * that a change to one number which upsets another is noticed. The rest pin the row format, or
 * break a copy of the map or a small file and look at what is reported. A DataManager accepts one
 * answer only, so a test that needs one builds its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/text/NetFormat.h"
#include "game/data/DataManager.h"
#include "game/data/TitleDataChecker.h"
#include "game/data/TitleDataParser.h"

namespace {

const std::string kTitleDataPath = std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json";

// A failed read marks the test as failed but still returns the map, because gtest's ASSERT macros
// work only in functions that return void. The caller carries on with whatever was read.
std::map<std::string, std::string> Shipped() {
    std::map<std::string, std::string> map;
    std::string error;
    EXPECT_TRUE(ReadTitleDataFile(kTitleDataPath, map, error)) << error;
    return map;
}

// Matches any part of a problem, so a caller can give just the key and the start of the message.
bool HasProblem(const std::vector<std::string>& problems, std::string_view text) {
    for (const auto& p : problems) {
        if (p.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(ShippedTitleData, IsCompleteAndSound) {
    auto map = Shipped();
    // The game's 105 keys, the shop's daily gift and the free advert boxes' rewards.
    EXPECT_EQ(map.size(), 107u);
    auto problems = CheckTitleData(map);
    // Each problem becomes a failure of its own, so a single run lists all of them.
    for (const auto& p : problems) {
        ADD_FAILURE() << p;
    }
    DataManager data;
    EXPECT_TRUE(data.OnSetData(map));
    EXPECT_TRUE(data.IsComplete());
    EXPECT_EQ(data.AttendanceData().size(), 7u);
    // DailyBox() can be empty, so it has to be tested before the lines below dereference it.
    ASSERT_TRUE(data.DailyBox());
    EXPECT_EQ(data.DailyBox()->gold, 300);
    EXPECT_EQ(data.DailyBox()->gem, 5);
    EXPECT_EQ(data.DailyBox()->gas, 10);
    EXPECT_EQ(data.InGame_CartSkillData().size(), 45u);
}

TEST(ShippedTitleData, TutorialGuestFillsTheFirstExperienceBar) {
    DataManager data;
    ASSERT_TRUE(data.OnSetData(Shipped()));
    const auto& base = data.InGame_BaseData();
    // OrderMin is stored as a float and cut to a whole number before use, as is the experience
    // goal below.
    const int smallestOrder = engine::TruncateToInt(base.at(InGame_BaseLabel::OrderMin));
    const int goodPrice = data.InGame_BurnData().at(InGame_BurnLabel::Burn_Good).price;
    const float firstGoal =
        static_cast<float>(engine::TruncateToInt(base.at(InGame_BaseLabel::CartExpMaxDefault)));
    // An order of 2 at a price of 10 would earn 20. A goal of 20 then gives a ratio of 1.00 and
    // fails the last check, while a goal of 19 gives about 1.053 and passes.
    const float experience = static_cast<float>(smallestOrder * goodPrice);
    EXPECT_LE(firstGoal, experience);
    // The bar stops easing when it is within 0.05 of its target, so a target of 1.00 … 1.05 can
    // leave it short of full; the one tutorial order has to overshoot that.
    EXPECT_GT(experience / firstGoal, 1.05f);
}

TEST(ShippedTitleData, EveryDayOpensAwayFromTheWarningMarks) {
    DataManager data;
    ASSERT_TRUE(data.OnSetData(Shipped()));
    const float base = data.InGame_BaseData().at(InGame_BaseLabel::OpenTimeMax);
    const TitleSkill& longer = data.Title_SkillData().at(Title_SkillLabel::TitleSkill_5);
    // The day opens at the base plus the open-time upgrade's levels; the warnings look at the open
    // time rounded half to even: 0 to 5 counts down, 30 warns, a multiple of 25 is a rush.
    for (int level = 0; level <= longer.maxLevel; ++level) {
        // In the default rounding mode nearbyint sends halves to the even neighbour: 29.5 and 30.5
        // both become 30 and fail, while 24.5 becomes 24 and 25.5 becomes 26, both clear of the
        // mark at 25. Level 0, with nothing bought, is tested as well as the highest level.
        const int opening = static_cast<int>(std::nearbyint(base + longer.power * static_cast<float>(level)));
        EXPECT_GT(opening, 5) << "level " << level;
        EXPECT_NE(opening, 30) << "level " << level;
        EXPECT_NE(opening % 25, 0) << "level " << level << " opens on the rush mark " << opening;
    }
}

TEST(ShippedTitleData, StartCostFitsTheFireGasMaximumWhenBoosted) {
    DataManager data;
    ASSERT_TRUE(data.OnSetData(Shipped()));
    std::ifstream file(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/Currencies.json");
    // The parse below throws on an empty stream, so a file that cannot be opened ends the test
    // here.
    ASSERT_TRUE(file);
    auto currencies = nlohmann::json::parse(file);
    const int gasMax = currencies.at("FG").at("rechargeMax").get<int>();
    const int cost = engine::TruncateToInt(data.TitleValue(Label_TitleData::GameStart_ConsumeGas));
    EXPECT_GT(cost, 0);
    // The doubled cost must stay strictly below the maximum: a cost of 5 needs a maximum of at
    // least 11.
    EXPECT_LT(cost * 2, gasMax);
}

// With every upgrade bought, a served guest gives back at most half the time until the next one
// comes, so a day in which everyone is served lasts at most twice its opening time. Above that the
// careful player's days grew to a quarter of an hour and the hasty one's to the best part of one.
TEST(ShippedTitleData, EveryUpgradeTogetherKeepsADayBounded) {
    DataManager data;
    ASSERT_TRUE(data.OnSetData(Shipped()));
    const auto& base = data.InGame_BaseData();
    // The total effect of a skill grows linearly with its level, so its largest value is the power
    // of one level times the highest level.
    auto most = [&](Title_SkillLabel label) {
        const TitleSkill& s = data.Title_SkillData().at(label);
        return s.power * static_cast<float>(s.maxLevel);
    };
    const float gained = base.at(InGame_BaseLabel::OrderSuccess) + most(Title_SkillLabel::TitleSkill_6);
    const float interval = base.at(InGame_BaseLabel::GuestVisitDelay) - most(Title_SkillLabel::TitleSkill_7);
    EXPECT_GT(interval, 0);
    // Time given back lets more guests come, who give back time in turn. At the limit, 2 seconds
    // gained per 4-second interval, an opening time of 60 grows by 30, 15, 7.5 and so on towards
    // 120, which is twice the opening. Any larger share would break that bound.
    EXPECT_LE(gained, interval / 2);
}

// The heat: the cooling skills at their maximum together slow the cooling but never turn it into
// warming; the heat floor every day starts with still bakes a pastry golden in half a minute on the
// slowest pan; at full heat on the fastest pan the golden window stays open for seconds, not a blink.
TEST(ShippedTitleData, TheHeatNeitherRisesByItselfNorStopsTheGrill) {
    DataManager data;
    ASSERT_TRUE(data.OnSetData(Shipped()));
    const auto& base = data.InGame_BaseData();
    const auto& skills = data.InGame_CartSkillData();
    float cooling = base.at(InGame_BaseLabel::HeatPerSecond);
    for (InGame_CartSkillLabel coat :
         {InGame_CartSkillLabel::SilverAlloyCoating, InGame_CartSkillLabel::BrassAlloyCoating}) {
        // Both coatings are subtracted in full. With a cooling of 1.0 and two skills of 0.1 over 4
        // levels, 0.2 would be left; zero or less means the pan no longer cools.
        cooling -= skills.at(coat).plusPower * static_cast<float>(skills.at(coat).maxLevel);
    }
    EXPECT_GT(cooling, 0) << "the heat would rise by itself";

    // plusPower is a percentage here and the heat a fraction of full, so 20 becomes 0.2.
    const float floor = skills.at(InGame_CartSkillLabel::GodOfFire).plusPower / 100;
    const Burn& good = data.InGame_BurnData().at(InGame_BurnLabel::Burn_Good);
    // Starting at 0 stands for a pan without a bonus, which bakes at the speed of the heat alone.
    float fastest = 0;
    for (const auto& [label, pan] : data.PanDatas()) {
        fastest = std::max(fastest, static_cast<float>(pan.value) * base.at(InGame_BaseLabel::PenValue));
    }
    // Baking time is divided by speed: a minTime of 6 at a heat of 0.2 takes exactly the 30
    // seconds allowed.
    EXPECT_LE(good.minTime / floor, 30.f) << "seconds to golden on a corner pan at the heat floor";
    // At full heat the speed is 1 plus the pan's bonus. A golden window of 8 seconds on a pan with
    // a bonus of 1.0 shrinks to 4, the least accepted.
    EXPECT_GE((good.maxTime - good.minTime) / (1 + fastest), 4.f)
        << "seconds of golden on the fastest pan at full heat";
}

TEST(TitleDataParser, RowsAreSplitAtEveryCommaAndTakenByPosition) {
    TitleSkill title;
    // The parse functions return an empty string on success and a description of the fault
    // otherwise, so comparing with "" is the success test throughout.
    EXPECT_EQ(TitleDataParser::ParseTitleSkill("3,1.5,이름,설명 +{0},0.02,10,x", title), "");
    EXPECT_EQ(title.index, 3);
    EXPECT_FLOAT_EQ(title.weight, 1.5f);
    EXPECT_FLOAT_EQ(title.power, 0.02f);
    EXPECT_EQ(title.maxLevel, 10);
    EXPECT_EQ(title.path, "x");

    CartSkill withExtra, without;
    // A ninth field is ignored: both rows give the same tip, and minusPower still comes from the
    // eighth field.
    EXPECT_EQ(TitleDataParser::ParseCartSkill("7,0.8,n,d +{0},t,2,0.6,1,extra", withExtra), "");
    EXPECT_EQ(TitleDataParser::ParseCartSkill("7,0.8,n,d +{0},t,2,0.6,1", without), "");
    EXPECT_EQ(withExtra.tip_ko, without.tip_ko);
    EXPECT_FLOAT_EQ(withExtra.minusPower, 1.0f);

    Burn burn;
    // Too few fields, a word in place of a number, a leading space and a fraction in a
    // whole-number field are each refused. The good row at the end goes into the same object, so
    // earlier failures do not spoil it.
    EXPECT_NE(TitleDataParser::ParseBurn("2,10,6", burn), "");
    EXPECT_NE(TitleDataParser::ParseBurn("2,ten,6,9", burn), "");
    EXPECT_NE(TitleDataParser::ParseBurn("2, 10,6,9", burn), "");   // no trimming
    EXPECT_NE(TitleDataParser::ParseBurn("2,10.5,6,9", burn), "");  // price is an integer
    EXPECT_EQ(TitleDataParser::ParseBurn("2,10,6,9", burn), "");

    std::vector<TitleData> constants;
    // Member names match whatever their case, unknown members such as "x" are skipped, and an
    // index without a label is accepted.
    EXPECT_EQ(TitleDataParser::ParseTitleDataList(
                  R"([{"index":105,"data":3},{"INDEX":999,"data":1.5,"x":0}])", constants),
              "");
    ASSERT_EQ(constants.size(), 2u);
    EXPECT_EQ(constants[1].index, 999);
    // A repeated index is a fault, not a silent overwrite of the first value.
    EXPECT_NE(
        TitleDataParser::ParseTitleDataList(R"([{"index":105,"data":3},{"index":105,"data":4}])", constants),
        "");
    EXPECT_NE(TitleDataParser::ParseTitleDataList(R"([{"index":"x"}])", constants), "");
    // Broken JSON comes back as an error text like the other faults; no exception reaches the
    // caller.
    EXPECT_NE(TitleDataParser::ParseTitleDataList("[{", constants), "");
}

TEST(DataManager, ConstantsOutsideTheLabelsAreStored) {
    auto map = Shipped();
    map["TitleData"] = R"([{"index":105,"data":3},{"index":250,"data":7}])";
    DataManager data;
    data.OnSetData(map);
    EXPECT_FLOAT_EQ(data.TitleDatas().at(Label_TitleData::FireGasCharge_Gold_Count), 3.0f);
    // An index without a named label is stored under the number cast to the enum, so it is read
    // back with the same cast.
    EXPECT_FLOAT_EQ(data.TitleDatas().at(static_cast<Label_TitleData>(250)), 7.0f);
}

// Only the index is set on each skill, so the answer must not depend on the other fields. For cart
// skills the second argument picks the plus or the minus side, and the two can differ: 19 is true
// only for minus, 21 only for plus.
TEST(DataManager, CheckFloaterData) {
    const struct {
        int index;
        bool plus;
        bool minus;
    } cart[] = {{0, true, true},  {1, true, true},   {4, true, true},   {5, true, true},   {19, false, true},
                {20, true, true}, {21, true, false}, {2, false, false}, {44, false, false}};
    for (const auto& c : cart) {
        CartSkill skill;
        skill.index = c.index;
        EXPECT_EQ(DataManager::CheckFloaterData(skill, true), c.plus) << c.index;
        EXPECT_EQ(DataManager::CheckFloaterData(skill, false), c.minus) << c.index;
    }
    // Covers the index of each of the 16 title skills in the shipped data.
    for (int i = 0; i < 16; ++i) {
        TitleSkill skill;
        skill.index = i;
        bool fraction = i == 1 || i == 2 || i == 4 || i == 9 || i == 10 || i == 12;
        EXPECT_EQ(DataManager::CheckFloaterData(skill), fraction) << i;
    }
}

TEST(DataManager, ParsingStopsAtTheFirstFaultAndKeepsWhatWasRead) {
    auto map = Shipped();
    map.erase("HeatPerSecond");
    DataManager data;
    // The capture has to exist before OnSetData runs, or the logged fault would be missed.
    engine::log::Capture cap;
    EXPECT_FALSE(data.OnSetData(map));
    // IsSetting says that an answer was taken, not that it was good; IsComplete further down tells
    // the two apart.
    EXPECT_TRUE(data.IsSetting());
    // What was filled shows the reading order: title skills, attendance and the daily box come
    // before the base values, while burn and cart data come after and stay empty.
    EXPECT_EQ(data.Title_SkillData().size(), 16u);
    EXPECT_EQ(data.AttendanceData().size(), 7u);
    ASSERT_TRUE(data.DailyBox());
    EXPECT_EQ(data.DailyBox()->gold, 300);
    EXPECT_EQ(data.DailyBox()->gem, 5);
    EXPECT_EQ(data.DailyBox()->gas, 10);
    // Base values are read in label order up to the missing one.
    EXPECT_EQ(data.InGame_BaseData().size(), 3u);
    EXPECT_TRUE(data.InGame_BurnData().empty());
    EXPECT_TRUE(data.InGame_CartSkillData().empty());
    EXPECT_FALSE(data.IsComplete());
    EXPECT_TRUE(HasProblem(data.Problems(), "HeatPerSecond: missing"));
    EXPECT_TRUE(cap.Contains("HeatPerSecond"));

    // A second answer in the same run is ignored.
    EXPECT_FALSE(data.OnSetData(Shipped()));
    EXPECT_TRUE(data.InGame_BurnData().empty());
}

// Unlike the data manager, the checker carries on after a fault, so one call has to report all of
// these edits.
TEST(TitleDataChecker, ReportsEveryProblemByKey) {
    auto map = Shipped();
    map.erase("Kiosk");
    map["HeatIncrease"] = "fast";
    map["Burn_Good"] = "2,10,6";
    map["TitleSkill_4"] = "4,1.0,이름,대성공 확률 {0}%,0.01,10,p";
    // The sign is there but follows {0}, which counts as a different fault from having no sign at
    // all, as in the row above.
    map["TitleSkill_7"] = "7,1.0,이름,간격 {0}초 -,0.25,8,p";
    map["Flyer"] = "7,0.8,전단지,손님 방문 간격 -{0}초,tip,2,0.6,1";
    map["Guest_3"] = "이름,붕어빵 주세요";
    // The index inside a row must agree with the key it is stored under.
    map["Tiptoe"] = "18,0.8,까치발,인내시간 +{0}초,tip,3,4,0.05";
    // Rejected because OrderMax has to be strictly greater than the shipped OrderMin.
    map["OrderMax"] = "2";
    // This one entry causes two kinds of fault: its value is out of range, and the other pans up
    // to 11 have no entry.
    map["PanData"] = R"([{"index":0,"value":5}])";
    map["Attendance"] = R"([{"day":1,"types":{"type1":0},"rewards":{"reward1":1}}])";
    auto problems = CheckTitleData(map);
    const char* expected[] = {
        "Kiosk: missing",
        "HeatIncrease: not a number",
        "Burn_Good: row has 3 fields, needs 4",
        "TitleSkill_4: description_ko has no '+' or '-'",
        "TitleSkill_7: description_ko must carry its '+' or '-' before the first placeholder",
        "Flyer: description_ko has no {1}",
        "Guest_3: normal_script has no {0}",
        "Tiptoe: index is 18, must be 19",
        "OrderMax: must be above OrderMin",
        "PanData: pan 0 value must be 0, 1 or 2",
        "PanData: no entry for pan 11",
        "Attendance: no entry for day 7",
    };
    // Only the presence of these texts is tested, so further problems from the same edits, such as
    // the other missing pans, do no harm.
    for (const char* text : expected) {
        EXPECT_TRUE(HasProblem(problems, text)) << text;
    }
}

// The command's result is 0 with just "ok" printed, or 1 with the problems listed.
TEST(TitleDataChecker, FileVariantAndCommandOutput) {
    std::ostringstream ok;
    EXPECT_EQ(RunCheckTitleData(kTitleDataPath, ok), 0);
    EXPECT_EQ(ok.str(), "ok\n");

    const std::string bad = testing::TempDir() + "/bad_title_data.json";
    {
        // The inner block closes the stream, so the text is on disk before the checker opens the
        // file.
        std::ofstream f(bad);
        f << R"({"TitleSkill_0": "0,1.0,a,b +{0},1,10,p"})";
    }
    std::ostringstream out;
    EXPECT_EQ(RunCheckTitleData(bad, out), 1);
    EXPECT_NE(out.str().find("TitleSkill_1: missing"), std::string::npos);
    EXPECT_NE(out.str().find("ClearanceSale: missing"), std::string::npos);

    const std::string broken = testing::TempDir() + "/broken_title_data.json";
    {
        std::ofstream f(broken);
        f << "{ not json";
    }
    // A file that cannot be parsed or opened gives a single problem, not one for each key it
    // lacks.
    auto problems = CheckTitleDataFile(broken);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("not valid JSON"), std::string::npos);
    EXPECT_EQ(CheckTitleDataFile(testing::TempDir() + "/no_such_file.json").size(), 1u);
}

}  // namespace
