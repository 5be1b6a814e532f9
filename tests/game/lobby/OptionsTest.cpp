/*
 * Drives the options, notice and account popups through the lobby fixture and checks that a choice
 * reaches each place it belongs: the widget, the stored preference, and the running sound, frame
 * rate, language or text scale. The usual path opens a popup, taps or sets a control, and reads
 * PlayerPrefs and the engine back. Tests of remembered choices then close all popups, step the
 * harness and open the popup again, so the value shown comes from storage and not from the old
 * widget. Checks for absent keys have to come before the control is changed.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/platform/SignIn.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/Toggle.h"
#include "game/present/SoundManager.h"
#include "game/present/lang/ReadingPrefs.h"
#include "game/present/lang/Strings.h"
#include "game/views/options/Popup_Notice.h"
#include "game/views/options/Popup_Option.h"
#include "game/views/popups/Popup_Account.h"
#include "tests/game/lobby/LobbyFixture.h"

namespace {

class OptionsTest : public LobbyPopupTest {
protected:
    Popup_Option* OpenOptions() { return Open<Popup_Option>("Popup_Option"); }
    static engine::Slider* SliderOf(Popup_Option* o, Popup_Option::Sliders s) { return o->GetSlider(s); }
    static engine::Toggle* ToggleOf(Popup_Option* o, Popup_Option::Toggles t) { return o->GetToggle(t); }
    // Walks from the "@Sound" root to the named channel and its AudioSource. A missing link gives
    // -1, which no expected volume equals, so a test fails on the comparison and not on a null
    // pointer.
    static float ChannelVolume(const char* channel) {
        engine::GameObject* root = engine::World::Get().Find("@Sound");
        engine::GameObject* source = root ? root->Find(channel) : nullptr;
        auto* audio = source ? source->GetComponent<engine::AudioSource>() : nullptr;
        return audio ? audio->volume() : -1.f;
    }
};

}  // namespace

TEST_F(OptionsTest, WithoutStoredPreferencesTheSlidersAreFullAndNoRateIsChosen) {
    // The root stores 60 at its first start; before that there is nothing.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FPS"), 60);
    // This has to come before the popup opens. With 60 still stored, Toggle_60 would be on, as the
    // second half of this test shows.
    engine::PlayerPrefs::DeleteKey("FPS");
    Popup_Option* options = OpenOptions();
    EXPECT_FLOAT_EQ(SliderOf(options, Popup_Option::Sliders::Slider_Bgm)->value(), 1.f);
    EXPECT_FLOAT_EQ(SliderOf(options, Popup_Option::Sliders::Slider_Sfx)->value(), 1.f);
    EXPECT_FALSE(ToggleOf(options, Popup_Option::Toggles::Toggle_30)->isOn());
    EXPECT_FALSE(ToggleOf(options, Popup_Option::Toggles::Toggle_60)->isOn());
    // Showing the stored values wrote nothing.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SFX"));
    // The key was deleted above, so it would exist again if opening the popup had written a
    // default rate back.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("FPS"));
    // The account page is still hidden here, yet its version label is already filled: the text is
    // written when the popup opens, not when its tab is chosen.
    EXPECT_EQ(TextIn(options->gameObject(), "Panel/AccountGroup/Text_AppVersion"),
              std::string("현재 게임 버전 v.") + BUNGEO_VERSION);
    // The sound page shows first; the other two are hidden.
    EXPECT_TRUE(options->GetObject(Popup_Option::Groups::GameGroup)->activeSelf());
    EXPECT_FALSE(options->GetObject(Popup_Option::Groups::EtcGroup)->activeSelf());
    EXPECT_FALSE(options->GetObject(Popup_Option::Groups::AccountGroup)->activeSelf());
    EXPECT_TRUE(NoMissingAssets()) << h.log().Text();

    // With the root's stored rate the popup shows it.
    Util::SetGameFrame(60);
    // The first popup showed no rate, so only a fresh opening can prove that the stored 60 is
    // read. The pointer is assigned anew because the old popup is closed.
    Managers::UI().CloseAllPopupUI();
    h.Step();
    options = OpenOptions();
    EXPECT_TRUE(ToggleOf(options, Popup_Option::Toggles::Toggle_60)->isOn());
    EXPECT_FALSE(ToggleOf(options, Popup_Option::Toggles::Toggle_30)->isOn());
}

TEST_F(OptionsTest, EffectVolumeIsStoredAndAppliedAtOnce) {
    Managers::Sound().Init();  // the two channels, as the loading scene makes them
    Popup_Option* options = OpenOptions();
    SliderOf(options, Popup_Option::Sliders::Slider_Sfx)->SetValue(0.25f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("SFX"), 0.25f);
    EXPECT_FLOAT_EQ(ChannelVolume("Sfx"), 0.25f);
    // Only the effect slider has moved so far. A handler wired to the wrong channel would show
    // here as a music volume of 0.25.
    EXPECT_FLOAT_EQ(ChannelVolume("Bgm"), 1.f);
    SliderOf(options, Popup_Option::Sliders::Slider_Bgm)->SetValue(0.5f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("BGM"), 0.5f);
    EXPECT_FLOAT_EQ(ChannelVolume("Bgm"), 0.5f);
    // Opened again, the popup shows what was stored.
    Managers::UI().CloseAllPopupUI();
    h.Step();
    options = OpenOptions();
    EXPECT_FLOAT_EQ(SliderOf(options, Popup_Option::Sliders::Slider_Sfx)->value(), 0.25f);
}

TEST_F(OptionsTest, ThirtyFramesIsStoredAndCapsTheLoop) {
    Popup_Option* options = OpenOptions();
    TapIn(options->gameObject(), "Panel/GameGroup/Row_FPS/Toggle_30");
    EXPECT_TRUE(ToggleOf(options, Popup_Option::Toggles::Toggle_30)->isOn());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FPS"), 30);
    EXPECT_EQ(engine::Time::targetFrameRate(), 30);
    // Sixty: the other one switches off, and switching off stores nothing.
    TapIn(options->gameObject(), "Panel/GameGroup/Row_FPS/Toggle_60");
    EXPECT_FALSE(ToggleOf(options, Popup_Option::Toggles::Toggle_30)->isOn());
    // Tapping 60 changes two toggles, 30 going off and 60 going on. If the one going off stored
    // its rate as well, the result would depend on which ran last and 30 could be left here.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FPS"), 60);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    // Back to 30 before reopening, because 60 is also what the root stores at its first start.
    // Only 30 proves that the player's choice survived.
    TapIn(options->gameObject(), "Panel/GameGroup/Row_FPS/Toggle_30");
    Managers::UI().CloseAllPopupUI();
    h.Step();
    options = OpenOptions();
    EXPECT_TRUE(ToggleOf(options, Popup_Option::Toggles::Toggle_30)->isOn());
    EXPECT_FALSE(ToggleOf(options, Popup_Option::Toggles::Toggle_60)->isOn());
}

TEST_F(OptionsTest, TabsShowTheirPagesOneAtATime) {
    Popup_Option* options = OpenOptions();
    TapIn(options->gameObject(), "Panel/TabBar/Btn_Account");
    EXPECT_TRUE(options->GetObject(Popup_Option::Groups::AccountGroup)->activeSelf());
    EXPECT_FALSE(options->GetObject(Popup_Option::Groups::GameGroup)->activeSelf());
    // Not signed in yet: no account to show.
    EXPECT_EQ(TextIn(options->gameObject(), "Panel/AccountGroup/IdBox/Text_Id"), "");
    auto* label = options->GetText(Popup_Option::Texts::Text_Btn_Account);
    // The highlight has to move, not just appear: the chosen tab takes the dark colour, and the
    // sound tab, which was the one shown at opening, must have given it up.
    EXPECT_EQ(label->color(), Util::hexToColor("262b4d"));
    EXPECT_EQ(options->GetText(Popup_Option::Texts::Text_Btn_Sound)->color(), Util::hexToColor("9797aa"));
}

TEST_F(OptionsTest, TheAccountTabHoldsAWholeIdentifierAndNoCouponField) {
    Popup_Option* options = OpenOptions();
    TapIn(options->gameObject(), "Panel/TabBar/Btn_Account");
    // An identifier as the sign-in makes them: "player-" and 32 hexadecimal digits, the widest ones.
    options->SetTypeAndValueText(Popup_Option::Texts::Text_Id, "player-" + std::string(32, 'd'));
    engine::Text* id = options->GetText(Popup_Option::Texts::Text_Id);
    engine::GameObject* box = options->gameObject()->Find("Panel/AccountGroup/IdBox");
    ASSERT_NE(box, nullptr);
    // The text is 39 characters long, 7 for the prefix and 32 digits, and must leave 20 units of
    // the box free: a box 500 wide would accept at most 480.
    EXPECT_LE(id->preferredWidth(), box->transform()->rect().width - 20)
        << "the identifier runs off its field";
    // The search goes by bare name through the whole popup, so a coupon field moved to another
    // page would still be found.
    for (const char* gone : {"InputField_Code", "Btn_Code", "Caption_Code"}) {
        EXPECT_EQ(options->gameObject()->FindDeep(gone), nullptr) << gone;
    }
}

TEST_F(OptionsTest, TheNoticeShowsTheBalancesAndFollowsATradeMadeInIt) {
    Give(1000);
    // Four digits make the thousands separator visible in the label. The trade below is paid in
    // gold and does not draw on these gems.
    Managers::Game().SetBurnGem(1234);
    Popup_Notice* notice = Open<Popup_Notice>("Popup_Notice");
    EXPECT_EQ(TextIn(notice->gameObject(), "Panel/Pill_Text_BurnGem/Text_BurnGem"), "1,234");
    EXPECT_EQ(TextIn(notice->gameObject(), "Panel/Pill_Text_BurnGold/Text_BurnGold"), "1,000");
    TapIn(notice->gameObject(), "Panel/TradeBoxes/Trade_Gold/Btn_Buy");
    Settle();
    EXPECT_EQ(TextIn(notice->gameObject(), "Panel/Pill_Text_BurnGold/Text_BurnGold"), "700");
    // The count holds the trades left, not those made: it starts at 3 and one purchase brings it
    // to 2. The gold label fell by the price, 1000 - 300 = 700, without the popup being reopened.
    EXPECT_EQ(Record().gasChargeCount_Gold, 2);
    // Counted while the notice is open, then compared as a difference, so handlers held by other
    // views do not matter. Closing must remove exactly one; a handler left behind would outlive
    // its popup.
    const size_t handlers = Managers::Game().RefreshHandlerCount();
    TapIn(notice->gameObject(), "Panel/Btn_Exit");
    h.Step(2);
    EXPECT_EQ(Managers::Game().RefreshHandlerCount(), handlers - 1);
}

TEST_F(OptionsTest, TheAccountPageShowsTheSignedInPlayer) {
    // Signed in as a player does, through the sign-in popup.
    Popup_Account* account = Open<Popup_Account>("Popup_Account");
    ASSERT_NE(account, nullptr);
    TapIn(account->gameObject(), "Panel/Btn_SignIn");
    h.Step(2);
    // The expected identifier comes from the sign-in itself, not from a label, so the comparison
    // below relies on a second call giving the same player.
    const std::string playerId = engine::SignIn::Authenticate().playerId;
    // The account page shows an empty text when nobody is signed in, so an empty identifier would
    // make the last check pass without proving anything.
    ASSERT_FALSE(playerId.empty());
    Managers::UI().CloseAllPopupUI();
    h.Step();
    Popup_Option* options = OpenOptions();
    TapIn(options->gameObject(), "Panel/TabBar/Btn_Account");
    EXPECT_EQ(TextIn(options->gameObject(), "Panel/AccountGroup/IdBox/Text_Id"), playerId);
}

TEST_F(OptionsTest, LanguageTextSizeAndContrastAreStoredAndAppliedAtOnce) {
    Popup_Option* options = OpenOptions();
    // A wrong path gives null here instead of a crash, and the assertion below stops the test
    // before the four stored pointers are used.
    auto toggle = [&](const char* path) {
        engine::GameObject* go = options->gameObject()->Find(path);
        return go ? go->GetComponent<engine::Toggle>() : nullptr;
    };
    engine::Toggle* korean = toggle("Panel/GameGroup/Row_Language/Toggle_Korean");
    engine::Toggle* english = toggle("Panel/GameGroup/Row_Language/Toggle_English");
    engine::Toggle* large = toggle("Panel/GameGroup/Row_TextSize/Toggle_Text150");
    engine::Toggle* contrast = toggle("Panel/EtcGroup/Toggle_Contrast");
    ASSERT_TRUE(korean && english && large && contrast);
    EXPECT_TRUE(korean->isOn()) << "the language shown is the one in use";
    EXPECT_TRUE(toggle("Panel/GameGroup/Row_TextSize/Toggle_Text100")->isOn());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Language")) << "showing the choice stores nothing";

    // Setting the toggle from code still runs its change handler, which is what stores "en" and
    // switches the texts; no reopening is needed.
    english->SetIsOn(true);
    EXPECT_EQ(engine::PlayerPrefs::GetString("Language"), "en");
    EXPECT_EQ(strings::Current(), Language::English);
    EXPECT_EQ(TextIn(options->gameObject(), "Panel/TitleBanner/Title"), "Settings") << "keyed texts follow";
    EXPECT_EQ(TextIn(options->gameObject(), "Panel/AccountGroup/Text_AppVersion"),
              std::string("Game version v.") + BUNGEO_VERSION)
        << "and the popup rewrites its own";

    large->SetIsOn(true);
    // The preference holds a percentage and the engine a factor: 150 is applied as 150 / 100 =
    // 1.5.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TextSize"), 150);
    EXPECT_FLOAT_EQ(engine::textScale(), 1.5f);

    // This toggle is on a page that is not showing, so it is set directly and not tapped; the
    // sound page stays open throughout.
    contrast->SetIsOn(true);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HighContrast"), 1);
    EXPECT_TRUE(reading::HighContrast());
}
