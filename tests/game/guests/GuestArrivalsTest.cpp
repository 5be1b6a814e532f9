/*
 * Checks how guests reach the counter: when the arrival clock fires, where an arrival goes, and
 * which kind is drawn for it. An arrival takes a free slot, else joins the waiting line, else is
 * lost when the line is full. The tests either wind the clock forward and step, or call the
 * arrival directly, then compare slots, line and counter text. The draw leaves out the kinds in
 * the recent list and those at the counter, so tests of it set up both by hand or collect a long
 * run of draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/resource/Resources.h"
#include "tests/game/guests/GuestFixture.h"

using State = GuestController::State;

class GuestArrivalsTest : public GuestFixture {};

// The clock is compared before the frame's time is added, and strictly. The first step finds it
// equal and only adds to it; the second finds it greater, brings a guest and sets it back to 0.
TEST_F(GuestArrivalsTest, TheClockTicksOnlyOnceItHasPassedTheDelay) {
    OpenGuestDay();
    GuestManager& guests = Guests();
    const float delay = Managers::Game().guestVisitDelay;
    guests.visitTime = delay;
    Step();
    EXPECT_EQ(Occupants(), 0) << "a clock equal to the delay does not fire";
    EXPECT_GT(guests.visitTime, delay);
    Step();
    EXPECT_EQ(Occupants(), 1);
    EXPECT_EQ(guests.visitTime, 0);
    EXPECT_EQ(guests.GetActiveGuestCount(), 1);
    EXPECT_EQ(Day().guestTotalVisitCount, 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SFX/VisitGuest"), 1);
}

TEST_F(GuestArrivalsTest, WithoutTheTutorialDoneNobodyComesByTime) {
    // The fixture marks the tutorial as done, so the mark has to be taken away before the day
    // opens.
    engine::PlayerPrefs::DeleteKey("Tutorial");
    OpenGuestDay();
    Guests().visitTime = 2000;
    Step(3);
    EXPECT_EQ(Occupants(), 0);
    EXPECT_EQ(Managers::Game().guestWait(), 0);
}

// Nine arrivals: four fill the slots with the line at 0, three raise the line to 3, and the last
// two find no room and change nothing.
TEST_F(GuestArrivalsTest, TheLineFillsToItsCapacityAndLaterArrivalsAreLost) {
    OpenGuestDay();
    GameManager& game = Managers::Game();
    ASSERT_EQ(game.guestWaitMax(), 3);
    // The roof's counter is the line against the line's room; the guests at the counter are not in it.
    const struct {
        int wait;
        const char* counter;
    } arrivals[] = {{0, "0/3"}, {0, "0/3"}, {0, "0/3"}, {0, "0/3"}, {1, "1/3"},
                    {2, "2/3"}, {3, "3/3"}, {3, "3/3"}, {3, "3/3"}};
    int i = 0;
    for (const auto& a : arrivals) {
        Arrive();
        EXPECT_EQ(game.guestWait(), a.wait) << "arrival " << i;
        EXPECT_EQ(TheRoof().GetText(Roof::Texts::Text_Wait)->text(), a.counter) << "arrival " << i;
        ++i;
    }
    EXPECT_EQ(Occupants(), 4);
}

TEST_F(GuestArrivalsTest, AGuestInLineStepsUpOnlyOnceItsSlotHasEmptied) {
    OpenGuestDay();
    // Four guests take the slots and the fifth waits.
    for (int i = 0; i < 5; ++i) {
        Arrive();
    }
    ASSERT_EQ(Managers::Game().guestWait(), 1);
    UntilIdle(2);
    Slot(2)->Attack();  // the guest in slot 2 gives up
    // The guest stops counting as active at once, while its slot stays occupied until the exit is
    // over; the line moves on the second of these.
    EXPECT_EQ(Guests().GetActiveGuestCount(), 3);
    EXPECT_TRUE(Occupied(2)) << "the slot stays busy for the whole of its guest's exit";
    Step(10);
    EXPECT_EQ(Managers::Game().guestWait(), 1);
    EXPECT_EQ(TheRoof().GetText(Roof::Texts::Text_Wait)->text(), "1/3");
    UntilFree(2);
    Step();
    EXPECT_TRUE(Occupied(2));
    EXPECT_EQ(Managers::Game().guestWait(), 0);
    EXPECT_EQ(TheRoof().GetText(Roof::Texts::Text_Wait)->text(), "0/3")
        << "the line emptied as it stepped up";
}

TEST_F(GuestArrivalsTest, ATickAndAWaitingGuestCanBothStepUpInOneFrame) {
    OpenGuestDay();
    // The tick brings one of the two waiting guests to slot 0, the other steps up to slot 1.
    Managers::Game().AddGuestWait(2, false);
    // One past the delay, so the very next step fires rather than the one after it.
    Guests().visitTime = Managers::Game().guestVisitDelay + 1;
    Step();
    EXPECT_TRUE(Occupied(0));
    EXPECT_TRUE(Occupied(1));
    EXPECT_FALSE(Occupied(2));
    EXPECT_EQ(Managers::Game().guestWait(), 0);
}

TEST_F(GuestArrivalsTest, NoKindComesBackBeforeSixOthersAndNoneTwiceAtTheCounter) {
    // Guests that give up at once keep the slots turning over.
    titleData["GuestPatientBonus"] = "-100";
    titleData["GuestVisitDelay"] = "0.1";
    OpenGuestDay();
    std::vector<int> drawn;
    // The frame limit ends the loop if arrivals dry up; the size check after it then reports the
    // shortfall.
    for (int frame = 0; frame < 64 * 40 && drawn.size() < 40; ++frame) {
        Step();
        if (Guests().recentGuests.empty()) {
            continue;
        }
        // The newest draws are the last entries of the recent list, one per visit this frame.
        const auto& recent = Guests().recentGuests;
        // Visits minus draws already collected gives the new ones. With 9 visits, 7 collected and
        // 6 recent entries, reading starts at 6 - 2 = 4 and takes entries 4 and 5.
        const size_t visits = static_cast<size_t>(Day().guestTotalVisitCount);
        for (size_t k = recent.size() - (visits - drawn.size()); k < recent.size(); ++k) {
            drawn.push_back(recent[k]);
        }
        std::set<int> atCounter;
        for (const GuestController* g : Guests().activeGuest) {
            EXPECT_TRUE(atCounter.insert(g->guestIndex()).second) << "kind " << g->guestIndex() << " twice";
        }
    }
    ASSERT_GE(drawn.size(), 40u);
    // Seven draws in a row must all differ. Adding 7 to i, rather than taking it from the unsigned
    // size, avoids a wrap below zero.
    for (size_t i = 0; i + 7 <= drawn.size(); ++i) {
        std::set<int> window(drawn.begin() + static_cast<long>(i), drawn.begin() + static_cast<long>(i) + 7);
        EXPECT_EQ(window.size(), 7u) << "draws " << i << " to " << i + 6;
    }
    std::set<int> kinds(drawn.begin(), drawn.end());
    EXPECT_EQ(kinds.size(), 12u) << "every kind comes in the end";
}

TEST_F(GuestArrivalsTest, WithEveryKindRecentOrAtTheCounterTheDrawReportsItAndNobodyComes) {
    OpenDay();
    // A layout with too many slots: seven instead of four.
    engine::GameObject* row = screen->baseArea->gameObject()->Find("Layers/GuestLayers");
    for (int extra = 0; extra < 3; ++extra) {
        engine::GameObject* slot = Instantiate("UI/SubItem/GuestSlot", row);
        ASSERT_NE(slot, nullptr);
        // The new slot was added behind the counter; moving it to the last place but one pushes
        // the counter back to the end.
        slot->SetSiblingIndex(row->childCount() - 2);  // the counter stays last
    }
    Guests().Init();
    ASSERT_EQ(Guests().GetFrontGuestCount(), 7);
    EXPECT_TRUE(log().Contains("slots leave the kind draw too few kinds"));
    // Kinds 0 to 5 are recent and 6 to 11 stand in slots 0 to 5, so all twelve are barred while
    // slot 6 is free.
    Guests().recentGuests = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) {
        Slot(i)->Spawn(6 + i);
    }
    Arrive();
    EXPECT_FALSE(Occupied(6));
    EXPECT_TRUE(log().Contains("every guest kind is either recent or at the counter"));
    EXPECT_EQ(Guests().GetActiveGuestCount(), 6);
}

TEST_F(GuestArrivalsTest, TheDrawPicksAmongTheKindsLeft) {
    OpenGuestDay();
    std::set<int> seen;
    // If the three kinds are equally likely, forty rounds miss one with a chance of about 3 ×
    // (2/3)^40, less than one in a million.
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 3; ++i) {
            Slot(i)->Spawn(6 + i);  // kinds 6, 7, 8 at the counter
        }
        // Set after the spawns and anew in each round, so the previous draw does not narrow the
        // choice.
        Guests().recentGuests = {0, 1, 2, 3, 4, 5};
        Arrive();  // into slot 3: kind 9, 10 or 11
        ASSERT_EQ(Guests().GetActiveGuestCount(), 4);
        const int kind = Guests().activeGuest.back()->guestIndex();
        EXPECT_TRUE(kind >= 9 && kind <= 11) << kind;
        seen.insert(kind);
        // Empties the counter directly instead of waiting for the exits, so the next round starts
        // with four free slots.
        Guests().activeGuest.clear();
        for (int i = 0; i < 4; ++i) {
            Slot(i)->guest()->SetActive(false);
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}
