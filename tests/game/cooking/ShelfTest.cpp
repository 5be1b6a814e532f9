/*
 * Puts pastries on the shelf through InputCreate, sells them through OutputBag and checks that
 * burnBag, the shelf's children, their icons, the shown count and the pool agree along the way.
 * Each test calls StartDay before touching the shelf. The last two tests follow objects in flight
 * over stepped time: coins that must reach the counter, and a pastry whose screen is destroyed
 * under it.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

#include "engine/resource/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cooking/ShelfCarpcake_Outline.h"
#include "game/present/ResourceManager.h"
#include "game/present/SpriteManager.h"
#include "game/state/Managers.h"
#include "game/state/PoolManager.h"
#include "tests/game/cooking/GrillFixture.h"

using BurnState = BurnManager::BurnState;

class ShelfTest : public GrillFixture {
protected:
    // The pastries land in list order without cooking or flight, so burnBag[0] holds the first
    // state listed.
    void Fill(std::initializer_list<BurnState> states) {
        for (BurnState s : states) {
            Managers::Game().InputCreate(s);
        }
    }
    // Results are compared by pointer with what Managers::Sprite().Get returns. The item must have
    // an Img_Icon child carrying an Image, as neither lookup is tested for null.
    static const engine::Sprite* IconOf(engine::GameObject* item) {
        return item->Find("Img_Icon")->GetComponent<engine::Image>()->sprite();
    }
};

TEST_F(ShelfTest, PastriesQueueInOrderAndOutputBagSellsTheOldest) {
    StartDay();
    Fill({BurnState::VLOW, BurnState::GOOD, BurnState::EXCELLENT, BurnState::LOW});
    ASSERT_EQ(burnShelf->childCount(), 4);
    EXPECT_EQ(shownCount, 4);
    // Child i and burnBag[i] must be the same component, so the order on screen is the order of
    // sale.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(burnShelf->GetChild(i)->GetComponent<ShelfCarpcake>(),
                  Managers::Game().burnBag[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(IconOf(burnShelf->GetChild(2)), Managers::Sprite().Get("Icon_Shelf", 5));

    // Sales come from the front: VLOW, GOOD and EXCELLENT go, while LOW, put in last, stays.
    const int paid = Managers::Game().OutputBag(3);
    EXPECT_EQ(paid, Price("Burn_Vlow") + Price("Burn_Good") + Price("Burn_Excellent"));
    EXPECT_EQ(ShelfStates(), (std::vector<BurnState>{BurnState::LOW}));
    EXPECT_EQ(shownCount, 1);
    // The queue and the shown count are checked straight after the sale, the shelf's children
    // after a frame has run.
    Step();
    EXPECT_EQ(burnShelf->childCount(), 1);
    // With one pastry left, an order for exactly one can be met and an order for two cannot.
    EXPECT_TRUE(Managers::Game().CheckOrderNum(1));
    EXPECT_FALSE(Managers::Game().CheckOrderNum(2));
}

TEST_F(ShelfTest, ShelfPastriesAreRecycledThroughTheirPool) {
    StartDay();
    Fill({BurnState::GOOD});
    ShelfCarpcake* first = Managers::Game().burnBag.front();
    Managers::Game().OutputBag(1);
    const PoolManager::Pool* pool = Managers::Pool().FindPool("ShelfCarpcake");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->idleCount(), 5);  // four made with the pool, the one given back
    Fill({BurnState::BURNT});
    EXPECT_EQ(Managers::Game().burnBag.front(), first);  // the same copy, showing its new state
    // The reused copy showed GOOD before, so this proves that the icon is set again on reuse.
    EXPECT_EQ(IconOf(first->gameObject()), Managers::Sprite().Get("Icon_Shelf", 3));
}

TEST_F(ShelfTest, AskingForMorePastriesThanTheShelfHoldsSellsWhatThereIs) {
    StartDay();
    Fill({BurnState::GOOD, BurnState::GOOD});
    engine::log::Capture capture;
    // Five asked with two present pays 2 * Price("Burn_Good") and empties the shelf, and the log
    // names both numbers.
    EXPECT_EQ(Managers::Game().OutputBag(5), 2 * Price("Burn_Good"));
    EXPECT_EQ(ShelfCount(), 0);
    EXPECT_TRUE(capture.Contains("OutputBag: 5 asked, 2 on the shelf"));
}

TEST_F(ShelfTest, OutlineMarkersShowThePastryTheOrderWouldTake) {
    StartDay();
    Fill({BurnState::LOW, BurnState::EXCELLENT, BurnState::GOOD});
    struct Case {
        // Counted from 1, so index 2 is the second pastry, EXCELLENT.
        int index;
        BurnState state;
        int sprite;
    };
    const Case cases[] = {
        {1, BurnState::LOW, 0},
        {2, BurnState::EXCELLENT, 1},
        {3, BurnState::GOOD, 0},
        {4, BurnState::GOOD, 0},  // beyond the shelf: a plain marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        engine::GameObject* marker = Managers::Game().InputCreatOutline(c.index);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->transform()->parent(), outlineShelf->transform());
        EXPECT_EQ(marker->GetComponent<ShelfCarpcake_Outline>()->GetBurnState(), c.state);
        const engine::Sprite* sprite = IconOf(marker);
        EXPECT_EQ(sprite, Managers::Sprite().Get("Icon_Shelf_Outline", c.sprite));
        // The icon's rectangle has to take the size of the chosen sprite.
        EXPECT_EQ(marker->Find("Img_Icon")->transform()->sizeDelta(), sprite->size());
        // Removes the marker before the next case asks for its own.
        Managers::Resource().Destroy(marker);
    }
}

TEST_F(ShelfTest, TheCleanerBuysBackOnlyGoodAndExcellentPastries) {
    StartDay();
    Fill({BurnState::GOOD, BurnState::BURNT, BurnState::EXCELLENT, BurnState::LOW, BurnState::GOOD});
    // Two GOOD and one EXCELLENT make 3; BURNT and LOW are left out.
    EXPECT_EQ(Managers::Game().GetCleanerTargetCount(), 3);
}

TEST_F(ShelfTest, ACoinFliesToTheCounterWhichCountsUpToTheTakings) {
    StartDay();
    Managers::Game().SaveData()->AddBurnGold(1234);
    // Starting from "0" means the final text must come from the count-up.
    goldLabel->SetText("0");
    gold->Create();
    gold->Create();
    ASSERT_EQ(gold->transform()->childCount(), 2);
    StepSeconds(0.5f);  // jump, then flight
    Step();
    EXPECT_EQ(gold->transform()->childCount(), 0);
    StepSeconds(0.3f);
    EXPECT_EQ(goldLabel->text(), "1,234");
}

// A pastry in flight when its screen goes (a scene change) goes with it: the next screen's shelf,
// which the links point at by then, never receives it.
TEST_F(ShelfTest, AFlightLostWithItsScreenNeverReachesTheShelf) {
    StartDay();
    FlipPan(0);
    TouchPan(0);
    // Without this check the test would pass even if no pastry had left the pan.
    ASSERT_GT(engine::World::Get().FindWithTag("BurnCreator")->transform()->childCount(), 0) << "in flight";
    engine::GameObject::Destroy(screen);
    Step();
    BuildScreen();
    // Gives a flight that had survived the old screen time to land on the new shelf.
    StepSeconds(1);
    EXPECT_EQ(ShelfCount(), 0);
    EXPECT_TRUE(Managers::Game().burnBag.empty());
    EXPECT_FALSE(log().Contains("InputCreate")) << log().Text();
}
