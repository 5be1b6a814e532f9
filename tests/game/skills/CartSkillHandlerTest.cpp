// Every cart skill against the catalogue: which stats one level and all levels change, by how much,
// with which sign and truncation; which effects happen once; and what a resumed day rebuilds.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/views/popups/SelectBox.h"
#include "tests/game/skills/SkillsFixture.h"

namespace {

using L = InGame_CartSkillLabel;
using F = DayStats::Field;

constexpr float kPlus = 2.5f;   // int 2, × 3 levels 7.5 → int 7
constexpr float kMinus = 1.5f;  // int 1, × 3 levels 4.5 → int 4
constexpr int kLevels = 3;

/// One change of the catalogue: the field, its direction, whether the amount is truncated, whether
/// it is paid by plusPower (else minusPower), and whether it lasts (else it happens when picked).
struct Change {
    F field;
    int sign;
    bool whole = false;
    bool plus = true;
    bool lasting = true;
};
constexpr bool W = true;      // whole
constexpr bool M = false;     // paid by minusPower
constexpr bool Once = false;  // one-time

struct Entry {
    L label;
    std::vector<Change> changes;
    int button = 0;  // special button shown (1 dough, 2 topping, 3 pan)
    bool icon = false;
};

const std::vector<Entry>& Catalogue() {
    static const std::vector<Entry> rows = {
        {L::SuperFireGas, {{F::heatPushIncrease, +1}}},
        {L::TestFireGas, {{F::heatPushIncrease, +1}, {F::heatPerDecrease, -1, W, M}}},
        {L::Kiosk, {{F::guestWaitMax, +1, W}}},
        {L::HandmadeNumberTicket, {{F::guestWaitMax, +1, W}, {F::guestPatientMax, -1, false, M}}},
        {L::SilverAlloyCoating, {{F::heatPerDecrease, -1}}},
        {L::BrassAlloyCoating, {{F::heatPerDecrease, -1}, {F::heatPushIncrease, -1, false, M}}},
        {L::PromotionalInflatableDoll, {{F::guestVisitDelay, -1}}},
        {L::Flyer, {{F::guestVisitDelay, -1}, {F::guestWaitMax, -1, W, M}}},
        {L::SuperCheeseTopping, {{F::burnPriceBonus, +1, W}}},
        {L::CheapChesseTopping, {{F::burnPriceBonus, +1, W}, {F::burnCookTimeBonus, +1, false, M}}},
        {L::NutritionEncyclopedia, {{F::burnExcellent, +1}}},
        {L::InternetResources, {{F::burnExcellent, +1}, {F::burnPriceBonus, -1, W, M}}},
        {L::SNSFollowBack, {{F::cartExpBonus, +1}}},
        {L::OnewaySNSFollow, {{F::cartExpBonus, +1}, {F::guestVisitDelay, +1, false, M}}},
        {L::MiniBurnPan, {{F::burnDouble, +1}}},
        {L::Scissors, {{F::burnDouble, +1}, {F::burnExcellent, -1, false, M}}},
        {L::SuperProtein, {{F::burnSuccess, +1}}},
        {L::ChickenBreast, {{F::burnSuccess, +1}, {F::cartExpBonus, -1, false, M}}},
        {L::TallFootrest, {{F::guestPatientMax, +1}}},
        {L::Tiptoe, {{F::guestPatientMax, +1}, {F::guestPatientPerDecrease, +1, false, M}}},
        {L::PocketWatch, {{F::guestPatientPerDecrease, -1}}},
        {L::BrokenPocketWatch, {{F::guestPatientPerDecrease, -1}, {F::burnDouble, -1, false, M}}},
        {L::MoltenCore, {{F::burnCookTimeBonus, -1}}},
        {L::HotFryingPan, {{F::burnCookTimeBonus, -1}, {F::burnSuccess, -1, false, M}}},
        {L::GodOfDough, {}, 1, true},
        {L::GodOfTopping, {}, 2, true},
        {L::GodOfFlippers, {}, 3, true},
        {L::GodOfFire, {{F::cartHeatLimit, +1}}},
        {L::FountainPen, {{F::finallyResult, +1}}},
        {L::Autograph, {{F::successTime, +1}}},
        {L::KittenSticker, {{F::openTime, +1, false, true, Once}, {F::totalOpenTime, +1, false, true, Once}}},
        {L::PuppySticker,
         {{F::openTime, +1, false, true, Once},
          {F::totalOpenTime, +1, false, true, Once},
          {F::successTime, -1, false, M}}},
        {L::MeawnaLisa, {{F::failedTime, -1}}},
        {L::ColoringBook,
         {{F::failedTime, -1}, {F::openTime, -1, false, M, Once}, {F::totalOpenTime, -1, false, M, Once}}},
        {L::Wig, {}},
        {L::Bald, {}},
        {L::BurngoldPocket_S, {{F::dayGold, +1, W, true, Once}}},
        {L::BurngoldPocket_M, {{F::dayGold, +1, W, true, Once}}},
        {L::BurngoldPocket_L, {{F::dayGold, +1, W, true, Once}}},
        {L::BurngoldPocket_XL, {{F::dayGold, +1, W, true, Once}}},
        {L::LordOfDough, {}, 1},
        {L::LordOfTopping, {}, 2},
        {L::LordOfFlippers, {}, 3},
        {L::LordOfFire, {{F::cartHeatLimit, +1}}},
        {L::ClearanceSale, {{F::cleanerPrice, +1, W}}},
    };
    return rows;
}

float Amount(const Change& c, int levels) {
    const float power = (c.plus ? kPlus : kMinus) * static_cast<float>(levels);
    return static_cast<float>(c.sign) * (c.whole ? std::trunc(power) : power);
}

DayStats Expected(const Entry& e, bool allLevels) {
    DayStats d;
    for (const Change& c : e.changes) {
        if (allLevels && !c.lasting) {
            continue;
        }
        d.v[c.field] += Amount(c, allLevels ? kLevels : 1);
    }
    return d;
}

class CartSkillHandlerTest : public SkillsFixture {
protected:
    void SetUp() override {
        SkillsFixture::SetUp();
        SetAllCartSkillFields({{3, "효과 +{0}\\n부작용 -{1}"}, {5, "5"}, {6, "2.5"}, {7, "1.5"}});
        Managers::Calls().baseArea.Attach(fakeArea);
    }

    /// Runs `Activate` (one level) or `AllActivate` (at `kLevels`) of the label's own handler and
    /// answers how the day changed.
    DayStats Run(L label, bool allLevels) {
        Level(label) = allLevels ? kLevels : 1;
        auto handler = Managers::Skill().GetSkillHandler(static_cast<int>(label));
        EXPECT_NE(handler, nullptr);
        if (!handler) {
            return {};
        }
        handler->SetSkill(Record(label));
        const DayStats before = DayStats::Read();
        if (allLevels) {
            handler->AllActivate();
        } else {
            handler->Activate();
        }
        return DayStats::Read() - before;
    }

    struct ButtonCall {
        int type;
        int label;  // −1: the button shown; else the icon put on it
        bool operator==(const ButtonCall&) const = default;
    };
    /// What the special-button skills asked of the base area on show.
    std::vector<ButtonCall> ButtonCalls() const {
        std::vector<ButtonCall> calls;
        for (const auto& [button, label] : fakeArea.buttons) {
            calls.push_back({static_cast<int>(button), label});
        }
        return calls;
    }
};

/// The shipped skill table, unchanged.
class ShippedSkillsTest : public SkillsFixture {};

TEST_F(CartSkillHandlerTest, EachSkillChangesExactlyTheStatsOfItsCatalogueRow) {
    StartDay();
    ASSERT_TRUE(Managers::Game().Init());
    ASSERT_EQ(Catalogue().size(), 45u);
    for (const Entry& e : Catalogue()) {
        for (bool allLevels : {false, true}) {
            fakeArea.buttons.clear();
            const DayStats got = Run(e.label, allLevels);
            const DayStats want = Expected(e, allLevels);
            for (int f = 0; f < DayStats::kFields; ++f) {
                EXPECT_NEAR(got.v[static_cast<size_t>(f)], want.v[static_cast<size_t>(f)], 1e-4f)
                    << Labels::Name(e.label) << (allLevels ? " AllActivate " : " Activate ")
                    << DayStats::kNames[f] << " (changed: " << got.Changes() << ")";
            }
            std::vector<ButtonCall> wantButtons;
            if (e.icon) {
                wantButtons.push_back({e.button, static_cast<int>(e.label)});
            }
            if (e.button) {
                wantButtons.push_back({e.button, -1});
            }
            EXPECT_EQ(ButtonCalls(), wantButtons) << Labels::Name(e.label);
        }
    }
}

TEST_F(CartSkillHandlerTest, HandlersExistForTheFortyFiveLabelsOnly) {
    SkillManager& skills = Managers::Skill();
    EXPECT_EQ(skills.GetSkillHandler(-1), nullptr);
    EXPECT_EQ(skills.GetSkillHandler(45), nullptr);
    for (int k = 0; k < 45; ++k) {
        EXPECT_NE(skills.GetSkillHandler(k), nullptr) << k;
    }
}

// The shipped numbers: a flyer of drawback 1.5 takes one place in line for one level and three
// (not two) for two levels; the coatings slow the cooling down.
TEST_F(ShippedSkillsTest, TruncationHappensAfterTheLevelsAreMultiplied) {
    SetCartSkillFields(L::Flyer, {{7, "1.5"}});
    StartDay();
    ASSERT_TRUE(Managers::Game().Init());
    Level(L::Flyer) = 1;
    auto flyer = Managers::Skill().GetSkillHandler(static_cast<int>(L::Flyer));
    flyer->SetSkill(Record(L::Flyer));
    const int line = Managers::Game().guestWaitMax();
    flyer->Activate();
    EXPECT_EQ(Managers::Game().guestWaitMax(), line - 1);
    Level(L::Flyer) = 2;
    flyer->AllActivate();
    EXPECT_EQ(Managers::Game().guestWaitMax(), line - 1 - 3);

    const float cooling = Managers::Game().heatPerDecrease;
    auto coating = Managers::Skill().GetSkillHandler(static_cast<int>(L::SilverAlloyCoating));
    coating->SetSkill(Record(L::SilverAlloyCoating));
    coating->Activate();
    EXPECT_NEAR(Managers::Game().heatPerDecrease, cooling - Record(L::SilverAlloyCoating).plusPower, 1e-6f);
    EXPECT_LT(Managers::Game().heatPerDecrease, cooling);
}

TEST_F(CartSkillHandlerTest, AmountsAreThePowersTimesTodaysLevel) {
    StartDay();
    auto handler = Managers::Skill().GetSkillHandler(static_cast<int>(L::SuperFireGas));
    CartSkill skill = Record(L::SuperFireGas);
    skill.plusPower = 2.5f;
    skill.minusPower = -1.9f;
    handler->SetSkill(skill);
    Level(L::SuperFireGas) = 3;
    EXPECT_FLOAT_EQ(handler->AllCalculateFloater(true), 7.5f);
    EXPECT_EQ(handler->AllCalculateInteger(true), 7);
    EXPECT_EQ(handler->CalculateInteger(false), -1);
    skill.plusPower = 1.9f;
    handler->SetSkill(skill);
    EXPECT_EQ(handler->CalculateInteger(true), 1);
}

// A day resumed after a restart: the stats come back from the stored levels alone, the lasting
// effects once for all their levels and no one-time effect again.
TEST_F(CartSkillHandlerTest, AResumedDayRebuildsTheLastingEffectsOfTheStoredLevels) {
    StartDay();
    Managers::Skill().Init();
    ASSERT_TRUE(Managers::Game().Init());
    const DayStats fresh = DayStats::Read();

    DayStats want;
    for (const Entry& e : Catalogue()) {
        Level(e.label) = kLevels;
        DayStats part = Expected(e, true);
        for (int f = 0; f < DayStats::kFields; ++f) {
            want.v[static_cast<size_t>(f)] += part.v[static_cast<size_t>(f)];
        }
    }
    // The god skill's grant was part of the fresh day already.
    want.v[F::cartHeatLimit] -= kPlus;
    SaveData& day = *Managers::Game().SaveData();
    day.openTime = 1234;
    day.totalOpenTime = 1500;
    day.burnGold = 77;

    std::string error;
    std::optional<SaveData> stored = SaveData::FromJson(day.ToJson(), error);
    ASSERT_TRUE(stored) << error;
    Managers::Game().SetSaveData(std::make_unique<SaveData>(*stored));
    Managers::Skill().Init();
    ASSERT_TRUE(Managers::Game().Init());
    const DayStats resumed = DayStats::Read();
    DayStats got = resumed - fresh;
    got.v[F::openTime] = got.v[F::totalOpenTime] = got.v[F::dayGold] = 0;
    for (int f = 0; f < DayStats::kFields; ++f) {
        EXPECT_NEAR(got.v[static_cast<size_t>(f)], want.v[static_cast<size_t>(f)], 1e-3f)
            << DayStats::kNames[f];
    }
    EXPECT_FLOAT_EQ(resumed.v[F::openTime], 1234);
    EXPECT_FLOAT_EQ(resumed.v[F::totalOpenTime], 1500);
    EXPECT_FLOAT_EQ(resumed.v[F::dayGold], 77);

    // And once more: nothing accumulates.
    Managers::Skill().Init();
    ASSERT_TRUE(Managers::Game().Init());
    const DayStats again = DayStats::Read() - resumed;
    EXPECT_EQ(again.Changes(), "");
}

// The god skills come with every day at level 1; starting or resuming the screen again must not
// raise them (nor the heat floor of the fire god) any further.
TEST_F(ShippedSkillsTest, GodSkillsAreGrantedOncePerDay) {
    StartDay();
    for (int start = 0; start < 3; ++start) {
        Managers::Skill().Init();
        ASSERT_TRUE(Managers::Game().Init());
        for (L god : {L::GodOfDough, L::GodOfTopping, L::GodOfFlippers, L::GodOfFire}) {
            EXPECT_EQ(Level(god), 1) << Labels::Name(god) << " start " << start;
        }
        EXPECT_FLOAT_EQ(Managers::Game().cartHeatLimit(), Record(L::GodOfFire).plusPower);
    }
    // With one level each and one level at most, a god skill is never drawn.
    for (L god : {L::GodOfDough, L::GodOfTopping, L::GodOfFlippers, L::GodOfFire}) {
        EXPECT_FALSE(Managers::Skill().skillTable.CheckSkillTable(&Record(god))) << Labels::Name(god);
    }
}

TEST_F(ShippedSkillsTest, TheCartTableHoldsTheSkillsBelowTheirMaximum) {
    SetCartSkillFields(L::Kiosk, {{5, "1"}});
    StartDay();
    Managers::Skill().Init();
    SkillManager& skills = Managers::Skill();
    EXPECT_EQ(skills.skillTable.Count(), 41u);  // all but the four god skills
    EXPECT_DOUBLE_EQ(skills.skillTable.GetWeight(&Record(L::Flyer)), Record(L::Flyer).weight);

    // A skill drawn and picked to its maximum does not come back; one drawn and not picked does.
    skills.skillTable.Remove(&Record(L::Kiosk));
    skills.skillTable.Remove(&Record(L::Flyer));
    Level(L::Kiosk) = 1;
    skills.RefreshSkillTable();
    EXPECT_FALSE(skills.skillTable.CheckSkillTable(&Record(L::Kiosk)));
    EXPECT_TRUE(skills.skillTable.CheckSkillTable(&Record(L::Flyer)));
    EXPECT_EQ(skills.GetOfferableCount(), 40);
}

TEST_F(ShippedSkillsTest, TheTitleTableHoldsTheRepairSkillsBelowTheirMaximum) {
    StartDay();
    GameData& record = *Managers::Game().GameData();
    const auto& titles = Managers::Data().Title_SkillData();
    const TitleSkill& first = titles.at(Title_SkillLabel::TitleSkill_0);
    const TitleSkill& onceOnly = titles.at(Title_SkillLabel::TitleSkill_3);
    record.repairSkillDict[onceOnly.index] = onceOnly.maxLevel;
    Managers::Skill().Lobby_Init();
    WeightedRandomPicker<const TitleSkill*>& table = Managers::Skill().titleTable;
    EXPECT_EQ(table.Count(), titles.size() - 1);
    EXPECT_FALSE(table.CheckSkillTable(&onceOnly));
    EXPECT_DOUBLE_EQ(table.GetWeight(&first), first.weight);
    Managers::Skill().RefreshTitleTable();
    EXPECT_EQ(table.Count(), titles.size() - 1);
}

}  // namespace

namespace {

// What the selection shows of a skill: written line breaks split the lines, the line's first '+'
// (else '-') moves into the coloured number, fractions are shown × 100, a line without a sign is
// only filled in.
TEST_F(ShippedSkillsTest, DescriptionsShowSignedColouredNumbers) {
    StartDay();
    const struct {
        L label;
        std::vector<std::string> lines;
    } cases[] = {
        {L::SuperFireGas, {"화력 상승량 <color=#FFFAC2>+3</color>%"}},
        {L::BrassAlloyCoating,
         {"화력 감소량 <color=#FFFAC2>-0.4</color>%", "화력 상승량 <color=#8FA0EB>-2</color>%"}},
        {L::Flyer,
         {"손님 방문 간격 <color=#FFFAC2>-0.4</color>초", "웨이팅 최대 손님 <color=#8FA0EB>-1</color>명"}},
        {L::Wig, {"아무 효과도 없어요."}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectBox::DescriptionLines(Record(c.label)), c.lines) << Labels::Name(c.label);
    }
    EXPECT_EQ(SelectBox::GetUnitIndex("a-b+c"), 3);
    EXPECT_EQ(SelectBox::GetUnitIndex("a-b"), 1);
    EXPECT_EQ(SelectBox::GetUnitIndex("ab"), -1);
}

}  // namespace
