#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/cooking/ToppingController.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestLayer.h"
#include "game/guests/GuestManager.h"
#include "game/present/UIManager.h"
#include "game/present/Util.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/Tutorial_Speech.h"
#include "game/views/popups/Popup_Select.h"
#include "game/views/popups/SelectBox.h"
#include "tests/game/startup/StartupFixture.h"
#include "tests/support/MissingAssets.h"

// A new player's whole road, by the touches a player makes: sign-in, the loading screen, the
// tutorial day from its first line to its receipt, the lobby, a normal day with a guest served and
// a level-up picked, its receipt and the lobby again. Every step must find every template, scene,
// sprite and sound it asks for.
namespace {

using Step_ = TutorialManager::Sequence;
using BurnState = Define::BurnState;

class NewPlayerRoadTest : public StartupTest {
protected:
    void TearDown() override {
        for (const std::string& line : log().Lines()) {
            EXPECT_FALSE(test::IsMissingAssetLine(line)) << line;
        }
    }

    bool InScene(const char* name) const { return engine::World::Get().activeSceneName() == name; }
    /// The title screen as a player meets it: sign-in, the load, the update notes read and closed
    /// on the first start (later starts sign in by themselves and have read the notes), then the
    /// touch that goes on.
    void SignInAndContinue() {
        ASSERT_TRUE(LoadScene("Loading"));
        Step();
        const bool firstStart = Find("Popup_Account") != nullptr;
        ASSERT_NO_FATAL_FAILURE(SignIn());
        ASSERT_TRUE(StepUntil([] { return LoadFinished() && Managers::Backend().pendingCalls() == 0; }, 600))
            << log().Text();
        if (firstStart) {
            CloseUpdateNotes();
        } else {
            EXPECT_EQ(Find("Popup_Update"), nullptr) << "the notes were read at the first start";
        }
        ASSERT_TRUE(StepUntil([&] { return Find("Btn_Continue") != nullptr; }, 300));
        ASSERT_TRUE(Tap("Btn_Continue"));
    }
    bool StepSecondsUntil(const std::function<bool()>& done, float seconds) {
        return StepUntil(done, static_cast<int>(seconds / step()));
    }

    // The tutorial.
    Step_ Current() const { return Managers::Tutorial().curSequence(); }
    Tutorial_Speech* Panel() const {
        engine::GameObject* go = Find("Tutorial_Speech");
        return go ? go->GetComponent<Tutorial_Speech>() : nullptr;
    }
    /// Reads the line of `step` to its end and taps it away.
    void ReadLine(Step_ step) {
        ASSERT_TRUE(StepSecondsUntil([&] { return Current() == step && Panel(); }, 2))
            << "no line at step " << static_cast<int>(step) << "; at " << static_cast<int>(Current());
        ASSERT_TRUE(StepSecondsUntil([&] { return !Panel()->isText; }, 2));
        // The line the panel typed out is the player's language's.
        engine::GameObject* speech = Find("Text_Script");
        if (speech && speech->GetComponent<engine::Text>()) {
            auto plain = [](std::string text) {
                text = engine::StripRichText(text);
                for (size_t at; (at = text.find("\xC2\xA0")) != std::string::npos;) {
                    text.replace(at, 2, " ");
                }
                return text;
            };
            EXPECT_EQ(plain(speech->GetComponent<engine::Text>()->text()),
                      plain(std::string(TutorialManager::Script(step))));
        }
        ASSERT_TRUE(Tap("Btn_Speech"));
    }

    // The grill.
    PenController* Pen(int i) const { return Managers::Pen().pens[static_cast<size_t>(i)]; }
    bool HasPastry(int i) const { return Pen(i)->burn->gameObject()->activeSelf(); }
    bool HasTopping(int i) const { return HasPastry(i) && Pen(i)->burn->topping->gameObject()->activeSelf(); }
    BurnState StateOf(int i) const { return Pen(i)->burn->State(); }
    void TouchPan(int i) { TapAt(CanvasCentre(*Pen(i)->gameObject())); }
    size_t Shelf() const { return Managers::Game().burnBag.size(); }

    /// One pass over the grill as a busy player makes it: dough into empty pans, topping on dough,
    /// flips, baked pastries off, and the fire button when the heat runs low.
    void WorkTheGrill() {
        for (int i = 0; i < 12; ++i) {
            PenController* pan = Pen(i);
            if (pan->state != PenController::State::IDLE) {
                continue;
            }
            const BurnState s = StateOf(i);
            const bool baked = s == BurnState::GOOD || s == BurnState::EXCELLENT || s == BurnState::BURNT;
            if (!HasPastry(i) || (s == BurnState::DOUGH && !HasTopping(i)) || HasTopping(i) ||
                (HasPastry(i) && baked)) {
                TouchPan(i);
            }
        }
        if (Managers::Game().cartHeat() < 0.6f) {
            Tap("Btn_Gas");
        }
    }
    // The guests.
    static GuestController* FirstGuest() {
        const std::vector<GuestController*>& guests = Managers::Guest().activeGuest;
        return guests.empty() ? nullptr : guests.front();
    }
    /// The middle of the guest's touch box on screen, where a player's finger lands.
    static engine::Vector2 HeadOf(GuestController* guest) {
        auto* box = guest->gameObject()->GetComponent<engine::BoxCollider2D>();
        return guest->transform()->LocalToRoot().Apply(box->offset() * engine::kPixelsPerUnit);
    }
    static engine::Button* GiveButton(GuestController* guest) {
        return guest->guestUI()->GetButton(GuestLayer::Buttons::Btn_Give);
    }
    /// The first guest at the order zone, touched, handed its order.
    void Serve() {
        GuestController* guest = FirstGuest();
        ASSERT_NE(guest, nullptr);
        ASSERT_TRUE(StepSecondsUntil([&] { return guest->GetState() == GuestController::State::IDLE; }, 10));
        TapAt(HeadOf(guest));
        ASSERT_TRUE(StepSecondsUntil([&] { return GiveButton(guest)->interactable(); }, 2));
        TapAt(CanvasCentre(*GiveButton(guest)->gameObject()));
    }
    /// The level-up choice: the first card, then the select button.
    void PickASkill() {
        Popup_Select* popup = nullptr;
        ASSERT_TRUE(StepSecondsUntil(
            [&] {
                popup = dynamic_cast<Popup_Select*>(Managers::UI().TopPopup());
                return popup && !popup->IsRevealing();
            },
            5));
        ASSERT_FALSE(popup->Boxes().empty());
        TapAt(CanvasCentre(*popup->Boxes().front()->gameObject()));
        ASSERT_TRUE(Tap("Btn_Select"));
        ASSERT_TRUE(StepSecondsUntil(
            [] { return Managers::Game().sequence() == GameManager::GameSequence::Open; }, 2));
    }
    /// The receipt of a closed day, cashed up as it comes, back to the lobby.
    void CashUp() {
        ASSERT_TRUE(StepSecondsUntil([&] { return Find("Btn_NormalCashUp") != nullptr; }, 15));
        ASSERT_TRUE(Tap("Btn_NormalCashUp"));
        ASSERT_TRUE(StepUntil([&] { return InScene("Lobby"); }, 600)) << log().Text();
        ASSERT_TRUE(StepUntil([] { return Managers::Backend().pendingCalls() == 0; }, 600));
    }

    /// The attendance calendar a new player's lobby opens on top: today's box touched once it has
    /// scaled in, the grant answered, then the exit button.
    void TakeTheDaysGift() {
        ASSERT_TRUE(StepSecondsUntil([&] { return Find("Popup_Attendance") != nullptr; }, 2))
            << "a new player's lobby opens the calendar by itself";
        StepSeconds(0.5f);
        engine::GameObject* calendar = Find("Popup_Attendance");
        engine::GameObject* dayOne = calendar->Find("Panel/First")->transform()->GetChild(0)->gameObject();
        const int gold = Managers::Game().burnGold();
        TapAt(CanvasCentre(*dayOne));
        ASSERT_TRUE(StepUntil([] { return Managers::Backend().pendingCalls() == 0; }, 600));
        EXPECT_TRUE(Managers::Game().GameData()->attendance_check);
        EXPECT_GT(Managers::Game().burnGold(), gold) << "day one's gift is gold";
        ASSERT_TRUE(Tap("Btn_Exit"));
        ASSERT_TRUE(StepSecondsUntil([&] { return Find("Popup_Attendance") == nullptr; }, 1));
    }

    /// Works the grill until the shelf holds `count` pastries.
    bool BakeUntilShelf(size_t count, float seconds) {
        return StepSecondsUntil(
            [&] {
                if (Shelf() < count) {
                    WorkTheGrill();
                }
                return Shelf() >= count;
            },
            seconds);
    }
};

/// The whole road in each language the player can choose (stored in the preferences first, as the
/// options leave it).
class NewPlayerRoadInLanguageTest : public NewPlayerRoadTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        NewPlayerRoadTest::SetUp();
        strings::ChooseLanguage(GetParam());
    }
    /// The text of the label of a button on show.
    std::string LabelOf(const char* button) const {
        engine::GameObject* go = Find(button);
        go = go ? go->Find("Label") : nullptr;
        engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : std::string("(no label on ") + button + ")";
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Languages, NewPlayerRoadInLanguageTest,
                         ::testing::Values(Language::Korean, Language::English),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(strings::Code(info.param));
                         });

TEST_P(NewPlayerRoadInLanguageTest, ANewPlayerPlaysTheTutorialThenANormalDay) {
    // Sign-in and the loading road, on an empty data directory.
    ASSERT_NO_FATAL_FAILURE(SignInAndContinue());
    ASSERT_TRUE(StepUntil([&] { return InScene("Tutorial"); }, 60));
    EXPECT_EQ(Managers::Game().fireGas(), 30) << "the guided first day costs no fire gas";

    // The tutorial, touch by touch.
    ReadLine(Step_::Welcome);
    ReadLine(Step_::Name);
    const int pan = 4;
    ReadLine(Step_::Dough);
    TouchPan(pan);
    ReadLine(Step_::Topping);
    TouchPan(pan);
    ReadLine(Step_::Flipper);
    TouchPan(pan);
    ReadLine(Step_::Fire);
    ASSERT_TRUE(Tap("Btn_Gas"));
    ASSERT_TRUE(StepSecondsUntil([&] { return Current() == Step_::Make; }, 60));
    ReadLine(Step_::Make);
    ASSERT_TRUE(BakeUntilShelf(12, 180));
    ReadLine(Step_::Shelf);
    ReadLine(Step_::GuestVisit);
    ReadLine(Step_::AreaButton);
    ASSERT_TRUE(Tap("Btn_TopView"));
    ReadLine(Step_::Zone);
    ReadLine(Step_::Order);
    GuestController* guest = FirstGuest();
    ASSERT_NE(guest, nullptr);
    ASSERT_TRUE(StepSecondsUntil([&] { return guest->GetState() == GuestController::State::IDLE; }, 10));
    EXPECT_EQ(guest->guestUI()->GetSlider(GuestLayer::Sliders::Slider_Patient)->value(), 0)
        << "the tutorial's guest has all the time in the world";
    TapAt(HeadOf(guest));
    EXPECT_EQ(Current(), Step_::Receive) << "touching the guest is what the Order step waits for";
    ReadLine(Step_::Receive);
    EXPECT_TRUE(GiveButton(guest)->interactable()) << "usable once the grown guest evaluates it again";
    const int goldBefore = Managers::Game().SaveData()->burnGold;
    TapAt(CanvasCentre(*GiveButton(guest)->gameObject()));
    ASSERT_TRUE(StepSecondsUntil([&] { return Current() == Step_::Skill; }, 10));
    EXPECT_GT(Managers::Game().SaveData()->burnGold, goldBefore) << "the guest paid";
    const bool levelUp =
        StepSecondsUntil([] { return Managers::Game().sequence() == GameManager::GameSequence::Levelup; }, 3);
    ReadLine(Step_::Skill);
    if (levelUp) {
        PickASkill();
    }
    ReadLine(Step_::OpenTime);
    ASSERT_TRUE(
        StepSecondsUntil([] { return Managers::Game().sequence() == GameManager::GameSequence::Close; }, 8));
    ReadLine(Step_::Receipt);
    ReadLine(Step_::Bye);
    ReadLine(Step_::God);
    Step();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorial", 0), 1);
    const SaveData& tutorialDay = *Managers::Game().SaveData();
    EXPECT_EQ(tutorialDay.guestTotalVisitCount, 1) << "the only guest is the one the tutorial brings";
    EXPECT_EQ(tutorialDay.guestSuccessCount, 1);
    EXPECT_EQ(tutorialDay.guestFailCount, 0);
    EXPECT_EQ(StoredPlayerData()["SaveData"], "null") << "nothing of the tutorial's day was saved";
    CashUp();
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);

    // The lobby opens the first day's attendance gift by itself: taken, then closed.
    ASSERT_NO_FATAL_FAILURE(TakeTheDaysGift());

    // A normal day: guests come by time, one is served, a level-up is picked.
    EXPECT_EQ(LabelOf("Btn_GameStart"), Tr("Scene_Lobby.Btn_GameStart/Label"));
    ASSERT_TRUE(Tap("Btn_GameStart"));
    ASSERT_TRUE(StepUntil([&] { return InScene("Game"); }, 120));
    int served = 0;
    bool picked = false;
    bool atGuests = false;
    ASSERT_TRUE(StepSecondsUntil(
        [&] {
            if (Managers::Game().sequence() == GameManager::GameSequence::Levelup) {
                PickASkill();
                picked = true;
            }
            GuestController* first = FirstGuest();
            const bool ready = first && first->GetState() == GuestController::State::IDLE &&
                               static_cast<int>(Shelf()) >= first->orderNum();
            if (ready && Managers::Game().sequence() == GameManager::GameSequence::Open) {
                if (!atGuests) {
                    Tap("Btn_TopView");
                    atGuests = true;
                }
                Serve();
                ++served;
            } else if (atGuests) {
                Tap("Btn_BottomView");
                atGuests = false;
            } else {
                WorkTheGrill();
            }
            return served > 0 && picked;
        },
        140))
        << "served " << served << ", picked " << picked;
    ASSERT_TRUE(StepSecondsUntil(
        [] { return Managers::Game().sequence() == GameManager::GameSequence::Close; }, 200));
    CashUp();
    EXPECT_EQ(log().Count("Day settled"), 2) << "both days were paid out by the service";
    EXPECT_EQ(log().Count("No text for the key"), 0) << "every text the road showed has its words";
}

TEST_F(NewPlayerRoadTest, APlayerWhoSkipsTheTutorialStartsInTheLobbyNextTime) {
    ASSERT_NO_FATAL_FAILURE(SignInAndContinue());
    ASSERT_TRUE(StepUntil([&] { return InScene("Tutorial"); }, 60));
    ReadLine(Step_::Welcome);
    ReadLine(Step_::Name);
    ASSERT_TRUE(StepSecondsUntil([&] { return Current() == Step_::Dough && Panel(); }, 2));
    engine::GameObject* skip = Util::FindChild(Panel()->gameObject(), "Btn_Skip", true);
    ASSERT_NE(skip, nullptr);
    TapAt(CanvasCentre(*skip));
    Step();
    engine::GameObject* confirm = Find("Popup_SkipTutorial");
    ASSERT_NE(confirm, nullptr) << "skipping asks first";
    TapAt(CanvasCentre(*Util::FindChild(confirm, "Btn_Exit", true)));
    ASSERT_TRUE(StepUntil([&] { return InScene("Lobby"); }, 60));
    ASSERT_TRUE(StepUntil([] { return Managers::Backend().pendingCalls() == 0; }, 120));
    EXPECT_EQ(StoredPlayerData()["SaveData"], "null") << "the tutorial's day is not kept";

    Relaunch();
    ASSERT_NO_FATAL_FAILURE(SignInAndContinue());
    ASSERT_TRUE(StepUntil([&] { return InScene("Lobby"); }, 60));
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);
    EXPECT_EQ(log().Count("튜토리얼 단계 : Welcome"), 1) << "the second start does not show the tutorial";
}
