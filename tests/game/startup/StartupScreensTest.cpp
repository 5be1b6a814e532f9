/*
 * Runs the start-up popups and the managers behind them inside the real "Loading" scene: sign-in,
 * update notes, version request. The fixture loads that scene before each test, and the tests then
 * change a manager, a preference, a file or an in-process web host and step frames until the
 * screen shows the result. Profile and preferences are state shared between steps, so tests that
 * check persistence relaunch the program and read them again. Taps go to objects by name, and a
 * popup must have had a frame to appear before it is looked up.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/platform/SignIn.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendManager.h"
#include "game/backend/NetworkManager.h"
#include "game/backend/UpdateListManager.h"
#include "game/backend/VersionManager.h"
#include "game/present/UIManager.h"
#include "game/present/UI_Popup.h"
#include "game/present/lang/Strings.h"
#include "game/views/popups/Popup_RequestVersion.h"
#include "game/views/popups/Popup_Update.h"
#include "tests/game/startup/StartupFixture.h"

namespace {

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which fails any comparison with the text just written.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The loading scene on screen, for the popups it can show.
class StartupScreensTest : public StartupTest {
protected:
    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against a scene that did not load.
        ASSERT_TRUE(LoadScene("Loading"));
        Step();
    }

    // Opens the notes whether or not they have been read, unlike `InitIfUnread`. The cast gives
    // null when no popup is on top or a different one is, so callers assert the result before
    // using it.
    Popup_Update* OpenNotes() {
        Managers::UpdateList().Init();
        Step();
        return dynamic_cast<Popup_Update*>(Managers::UI().TopPopup());
    }

    /// The version check against a published document served in process.
    void CheckVersion(const std::string& published, bool online = true) {
        // The handler owns a copy of `published` and answers with status 200 whatever the path is.
        // An unreachable server is therefore played by `SetOffline` alone.
        engine::net::Http::SetLocalHost("store", [published](const std::string&) {
            return engine::net::HttpResponse{true, 200, published, {}};
        });
        // Set in both directions on each call, so an online check after an offline one does not
        // inherit the lost connection.
        engine::net::Http::SetOffline(!online);
        BackendSettings::Current().versionUrl = "local://store/version.tsv";
        // The host, the connection state and the address must be in place before `Init`, which
        // starts the check. The two frames after it leave time for the answer and for a popup to
        // open.
        Managers::Version().Init();
        Step(2);
    }
};

}  // namespace

TEST_F(StartupScreensTest, SignInKeepsOneProfileAndNeverReplacesADamagedOne) {
    engine::SignIn::Result first = engine::SignIn::Authenticate();
    ASSERT_TRUE(first.success) << first.error;
    // Searching backwards from position 0 can match only at position 0, so this is a "starts with"
    // test.
    EXPECT_EQ(first.playerId.rfind("player-", 0), 0u);
    // Seven characters for "player-" and 32 for the part that follows it.
    EXPECT_EQ(first.playerId.size(), 7u + 32u);
    EXPECT_EQ(first.secret.size(), 64u);
    EXPECT_EQ(first.secret.find_first_not_of("0123456789abcdef"), std::string::npos);
    engine::SignIn::Result again = engine::SignIn::Authenticate();
    EXPECT_EQ(again.playerId, first.playerId);
    EXPECT_EQ(again.secret, first.secret);

    // A secret that is not one the sign-in makes is damage too, and is left for the player to see.
    const std::string badSecret = "{\"playerId\": \"" + first.playerId + "\", \"secret\": \"short\"}";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next line signs in.
    std::ofstream(engine::SignIn::ProfilePath(), std::ios::trunc) << badSecret;
    EXPECT_FALSE(engine::SignIn::Authenticate().success);
    EXPECT_EQ(ReadFile(engine::SignIn::ProfilePath()), badSecret);

    // This text breaks off in the middle of the object, so it fails as JSON, while the one before
    // it was well formed with an unacceptable value.
    std::ofstream(engine::SignIn::ProfilePath(), std::ios::trunc) << "{\"playerId\": 12";
    engine::SignIn::Result damaged = engine::SignIn::Authenticate();
    EXPECT_FALSE(damaged.success);
    EXPECT_NE(damaged.error.find("profile.json"), std::string::npos) << damaged.error;
    EXPECT_EQ(ReadFile(engine::SignIn::ProfilePath()), "{\"playerId\": 12");

    // The sign-in popup says so and stays for another try.
    ASSERT_TRUE(Tap("Btn_SignIn"));
    EXPECT_NE(Find("Popup_Account"), nullptr);
    EXPECT_FALSE(Find("Text_SignInError")->GetComponent<engine::Text>()->text().empty());
    // No account, so the loading road has not started.
    auto* network = Find("@Managers")->GetComponent<NetworkManager>();
    // Both outcomes count as not signed in: no network component on the root yet, or one whose
    // account is still empty.
    EXPECT_TRUE(!network || network->account().empty());
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::None);
    EXPECT_FALSE(Managers::Backend().isLoad_TitleData());

    // The next start does not sign in by itself with it: the popup comes with the line already.
    Relaunch();
    ASSERT_TRUE(LoadScene("Loading"));
    // Nothing is tapped after the restart, so what these frames show is what the start does by
    // itself.
    Step(3);
    ASSERT_NE(Find("Popup_Account"), nullptr);
    EXPECT_FALSE(Find("Text_SignInError")->GetComponent<engine::Text>()->text().empty());
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::None);
    EXPECT_FALSE(Managers::Backend().isLoad_TitleData());
    EXPECT_EQ(ReadFile(engine::SignIn::ProfilePath()), "{\"playerId\": 12");
}

TEST_F(StartupScreensTest, TheNotesGateTheirButtonOnScrollingToTheEnd) {
    Popup_Update* popup = OpenNotes();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetVersion(), VersionManager::ApplicationVersion());
    engine::Text* text = popup->GetText(Popup_Update::Texts::Text_Update);
    EXPECT_NE(text->text().find(VersionManager::ApplicationVersion() + " 업데이트"), std::string::npos);
    engine::Button* ok = popup->GetButton(Popup_Update::Buttons::Btn_Ok);
    engine::Scrollbar* bar = popup->GetScrollbar(Popup_Update::Scrollbars::Scrollbar_Update);

    // The shipped notes are longer than the view: usable only at the end of the scroll, and the
    // locked button says so.
    ASSERT_FALSE(ok->interactable());
    engine::Text* label = ok->gameObject()->Find("Label")->GetComponent<engine::Text>();
    EXPECT_EQ(label->text(), Tr(Popup_Update::kScrollHint));
    // The result of the tap is not asserted, because the button is disabled at this point. What
    // matters is that the same popup is still on top.
    Tap("Btn_Ok");
    EXPECT_EQ(Managers::UI().TopPopup(), popup) << "a disabled button must not close the notes";
    // The bar runs from 1 at the top to 0 at the end, so 0.4 is more than halfway down and still
    // locked.
    bar->SetValue(0.4f);
    EXPECT_FALSE(ok->interactable());
    bar->SetValue(0);
    EXPECT_TRUE(ok->interactable());
    EXPECT_EQ(label->text(), Tr(Popup_Update::kOkLabel));
    // The unlock is not remembered: moving away from the end locks the button and brings the hint
    // back.
    bar->SetValue(0.5f);
    EXPECT_FALSE(ok->interactable());
    EXPECT_EQ(label->text(), Tr(Popup_Update::kScrollHint));

    // Notes that fit: the button works at once and no longer follows the scroll bar.
    popup->SetUpdateList("짧은 안내");
    // The fit is measured again by hand after the text is replaced. From then on the button
    // ignores the bar, as the 0.7 below shows.
    popup->CheckSizeScrollActive();
    EXPECT_TRUE(ok->interactable());
    bar->SetValue(0.7f);
    EXPECT_TRUE(ok->interactable());
    Tap("Btn_Ok");
    Step();
    EXPECT_EQ(Find("Popup_Update"), nullptr);
}

TEST_F(StartupScreensTest, TheNotesOpenByThemselvesOnlyWhileTheyHoldAVersionThePlayerHasNotConfirmed) {
    UpdateListManager& notes = Managers::UpdateList();
    ASSERT_TRUE(notes.HasUnread()) << "a new player has read nothing";
    const std::string newest = notes.NewestVersion();
    ASSERT_FALSE(newest.empty());
    struct Case {
        const char* name;
        const char* stored;  // the preference before the start; null: none
        bool opens;
    };
    // "<newest>" is a marker, replaced in the loop by the version read from the notes, so the
    // table stays right when newer notes are shipped.
    const Case cases[] = {{"a new player", nullptr, true},
                          {"confirmed an older version", "0.0.1", true},
                          {"confirmed the newest", "<newest>", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no stored preference, otherwise the value of the case before would
        // decide the result.
        engine::PlayerPrefs::DeleteKey("UpdateNotesRead");
        if (c.stored) {
            engine::PlayerPrefs::SetString("UpdateNotesRead",
                                           std::string(c.stored) == "<newest>" ? newest : c.stored);
        }
        notes.InitIfUnread();
        Step();
        engine::GameObject* popup = Find("Popup_Update");
        EXPECT_EQ(popup != nullptr, c.opens);
        if (popup) {
            // A popup left open would be found by the next case and make it look as if the notes
            // had opened again.
            Managers::UI().ClosePopupUI(popup->GetComponent<UI_Popup>());
            Step();
        }
    }

    // Confirming the notes marks them read, kept over a restart.
    engine::PlayerPrefs::DeleteKey("UpdateNotesRead");
    Popup_Update* popup = OpenNotes();
    ASSERT_NE(popup, nullptr);
    // The confirm button works only at the end of the scroll, so the bar goes there before the
    // tap.
    popup->GetScrollbar(Popup_Update::Scrollbars::Scrollbar_Update)->SetValue(0);
    ASSERT_TRUE(Tap("Btn_Ok"));
    Step();
    EXPECT_EQ(Find("Popup_Update"), nullptr);
    Relaunch();
    EXPECT_EQ(engine::PlayerPrefs::GetString("UpdateNotesRead"), newest);
    EXPECT_FALSE(Managers::UpdateList().HasUnread());
}

// On a desktop the wheel scrolls the notes as a drag would, and reaching the end unlocks the button.
TEST_F(StartupScreensTest, TheWheelScrollsTheNotesToTheEndAndUnlocksTheirButton) {
    Popup_Update* popup = OpenNotes();
    ASSERT_NE(popup, nullptr);
    engine::Button* ok = popup->GetButton(Popup_Update::Buttons::Btn_Ok);
    engine::Scrollbar* bar = popup->GetScrollbar(Popup_Update::Scrollbars::Scrollbar_Update);
    // The wheel is injected over the bar's parent. Corners 0 and 2 are diagonal, so their mean is
    // the centre: (0, 0) and (200, 100) give (100, 50).
    engine::RectTransform* area = bar->transform()->parent();
    ASSERT_FALSE(ok->interactable());
    engine::Vector2 corners[4];
    area->GetRootCorners(corners);
    const engine::Vector2 over = (corners[0] + corners[2]) / 2.f;

    // One step towards the player moves the view down the notes, not to their end.
    engine::Input::InjectScroll(over, {0, -1});
    Step(2);
    // Strictly between 1 and 0 proves that the view moved and that one wheel step did not jump to
    // the end.
    EXPECT_LT(bar->value(), 1.f);
    EXPECT_GT(bar->value(), 0.f);
    EXPECT_FALSE(ok->interactable());
    // Enough steps reach the end and stop there.
    for (int i = 0; i < 200 && bar->value() > 0; ++i) {
        engine::Input::InjectScroll(over, {0, -1});
        Step();
    }
    Step();
    EXPECT_EQ(bar->value(), 0.f);
    EXPECT_TRUE(ok->interactable());
    // Back up: locked again.
    engine::Input::InjectScroll(over, {0, 2});
    Step(2);
    EXPECT_GT(bar->value(), 0.f);
    EXPECT_FALSE(ok->interactable());
}

TEST_F(StartupScreensTest, TheDropDownListsEachVersionOnceAndShowsTheChosenOne) {
    Popup_Update* popup = OpenNotes();
    ASSERT_NE(popup, nullptr);
    UpdateListManager& notes = Managers::UpdateList();
    notes.allList =
        UpdateListManager::ParseNotes("h\n1.0.0,1,A,old one\n1.0.1,2,B,new one\n1.0.1,3,B,new two");
    engine::Dropdown* dropdown = popup->GetDropdown(Popup_Update::Dropdowns::Dropdown_Version);
    dropdown->ClearOptions();
    // Walks the rows from last to first: 1.0.1, 1.0.1, 1.0.0. The repeated version adds no second
    // option, which leaves 1.0.1 at index 0 and 1.0.0 at index 1.
    for (auto it = notes.allList.rbegin(); it != notes.allList.rend(); ++it) {
        popup->SetVersion(it->Version);
    }
    ASSERT_EQ(dropdown->options().size(), 2u);
    EXPECT_EQ(popup->GetVersion(), "1.0.1") << "the newest (last in the file) comes first";
    notes.Show(*popup);
    // Both rows of 1.0.1 are selected for display, although the version has one entry in the list.
    EXPECT_EQ(notes.selectList.size(), 2u);

    dropdown->SetValue(1);
    EXPECT_EQ(popup->GetVersion(), "1.0.0");
    const std::string& shown = popup->GetText(Popup_Update::Texts::Text_Update)->text();
    EXPECT_NE(shown.find("1.0.0 업데이트"), std::string::npos);
    EXPECT_NE(shown.find("old one"), std::string::npos);
    EXPECT_EQ(shown.find("new one"), std::string::npos);
}

TEST_F(StartupScreensTest, OnlyAPublishedDifferentVersionAsksForTheUpdate) {
    CheckVersion("9.9.9");
    auto* request = dynamic_cast<Popup_RequestVersion*>(Managers::UI().TopPopup());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetText(Popup_RequestVersion::Texts::Text_RequestVersion)->text(),
              "<color=#f2b6c0>최신버전 v.9.9.9</color>으로 업데이트 해주세요!\n현재버전 v." +
                  VersionManager::ApplicationVersion());
    EXPECT_EQ(Managers::Version().newAppVersion, "9.9.9");
    // The desktop build has no store to go to: the request stays, as the update is still due.
    ASSERT_TRUE(Tap("Btn_Store"));
    EXPECT_EQ(Managers::UI().TopPopup(), request);
    ASSERT_TRUE(Tap("Btn_Help"));
    EXPECT_NE(Find("Popup_RequestTip"), nullptr);
    ASSERT_TRUE(Tap("Btn_Close"));
    Step();
    EXPECT_EQ(Find("Popup_RequestTip"), nullptr);
    EXPECT_EQ(Managers::UI().TopPopup(), request) << "the request itself cannot be closed";

    // The request from the first check is still open, so the baseline includes it and a further
    // popup would raise the count.
    const int before = Managers::UI().popupCount();
    // Three checks that must stay quiet: the running version with a line break after it, an empty
    // document, and a newer version that cannot be fetched because the connection is off.
    for (auto [published, online] :
         {std::pair<std::string, bool>{VersionManager::ApplicationVersion() + "\n", true},
          {"", true},
          {"9.9.9", false}}) {
        CheckVersion(published, online);
        EXPECT_EQ(Managers::UI().popupCount(), before) << "\"" << published << "\" online " << online;
    }
}

TEST_F(StartupScreensTest, TheBackendAnswersItsOwnVersionDocument) {
    bool done = false;
    engine::net::HttpResponse got;
    Managers::Backend().Connect();
    // The callback writes to locals by reference, so it has to run before the test returns. The
    // frame below delivers the answer and `done` proves it came.
    engine::net::Http::Get(BackendSettings::Current().VersionUrl(), [&](const engine::net::HttpResponse& r) {
        got = r;
        done = true;
    });
    Step();
    ASSERT_TRUE(done);
    EXPECT_TRUE(got.Succeeded());
    EXPECT_EQ(got.body, VersionManager::ApplicationVersion());
    EXPECT_EQ(BackendSettings::Current().ProbeUrl(), "local://backend/health");
}
