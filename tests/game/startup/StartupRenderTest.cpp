/*
 * Opens start-up screens through a real software renderer on a hidden 540 by 960 window and
 * compares the measured text layouts with the rectangles meant to hold them. SetUp brings up
 * video, window, renderer and then the Loading scene, and TearDown releases them in the opposite
 * order. A case opens its screen, steps the world so that the layout is current, checks it and
 * hands a picture name to Shot. Pictures are optional and the measurements run without them.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendConnection.h"
#include "game/backend/UpdateListManager.h"
#include "game/present/UIManager.h"
#include "game/views/loading/Scene_LoadingTitle.h"
#include "game/views/popups/Popup_Internet.h"
#include "game/views/popups/Popup_RequestTip.h"
#include "game/views/popups/Popup_RequestVersion.h"
#include "game/views/popups/Popup_Update.h"
#include "tests/game/startup/StartupFixture.h"

namespace {

/// The start-up screens drawn by the real renderer (dummy video, software renderer), so texts are
/// measured with the game's fonts. With BUNGEO_SHOT_DIR set, each case also writes its picture there.
class StartupRenderTest : public StartupTest {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("startup", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        engine::RendererOptions options;
        options.software = true;
        options.drawEveryFrame = false;
        std::string error;
        ASSERT_TRUE(engine::Renderer::Init(window_, options, error)) << error;
        ASSERT_TRUE(LoadScene("Loading"));
        Step();
    }
    void TearDown() override {
        // The scene goes while the renderer still exists, and the window outlives the renderer
        // made on it. GoogleTest runs this even when an assertion in SetUp failed, so every step
        // here can meet a half-built fixture.
        engine::World::Get().Reset();
        engine::Renderer::Shutdown();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    /// Whether the whole text is laid out inside its rectangle: nothing cut off at the bottom (a
    /// truncated text simply ends early), nothing past the sides, and not shrunk below 36 px.
    static void ExpectFits(engine::Text* text, const char* what) {
        // A failed ASSERT here leaves only this helper; the calling case carries on with its next
        // line.
        ASSERT_NE(text, nullptr) << what;
        const engine::TextLayout& layout = text->Layout();
        const engine::Rect box = text->transform()->rect();
        ASSERT_FALSE(layout.pieces.empty()) << what;
        const engine::TextPiece& last = layout.pieces.back();
        // Trailing blanks need no piece of their own: a last run of "abc \n" is trimmed to 3
        // bytes, so a last piece ending at 3 counts as complete. The length is in bytes, so a
        // Hangul syllable in UTF-8 adds three.
        std::string tail = layout.runs.back().text;
        while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\n')) {
            tail.pop_back();
        }
        EXPECT_EQ(last.run, static_cast<int>(layout.runs.size()) - 1)
            << what << " is cut off: " << text->text();
        EXPECT_GE(last.end, static_cast<int>(tail.size())) << what << " is cut off: " << text->text();
        // Half a pixel of slack absorbs rounding: a box 100 high accepts a layout of 100.5 but not
        // 101.
        EXPECT_LE(layout.height, box.height + 0.5f) << what << ": " << text->text();
        EXPECT_LE(layout.width, box.width + 0.5f) << what << ": " << text->text();
        EXPECT_GE(layout.fontSize, 36) << what << " shrank below the smallest readable size";
    }

    void Shot(const std::string& name) {
        // An unset or empty variable skips the picture without failing. When a directory is given,
        // a picture that cannot be saved fails the case, but the case goes on.
        if (const char* dir = std::getenv("BUNGEO_SHOT_DIR"); dir && *dir) {
            EXPECT_TRUE(engine::SaveScreenshot(std::string(dir) + "/" + name + ".png"));
        }
    }

    // Owned by the fixture: created in SetUp, destroyed in TearDown, and null if SetUp stops
    // before creating it.
    SDL_Window* window_ = nullptr;
};

}  // namespace

TEST_F(StartupRenderTest, TheLongestStatusLinesFitTheTitleScreen) {
    Managers::UI().ClosePopupUI();  // the sign-in popup
    Step();
    Scene_LoadingTitle* title = Managers::UI().GetSceneUI<Scene_LoadingTitle>();
    ASSERT_NE(title, nullptr);
    engine::Text* line = title->GetText(Scene_LoadingTitle::Texts::Text_Loading);
    // An account as the sign-in makes them, of the widest digits.
    const std::string welcome = "환영합니다.\nplayer-" + std::string(32, '8') + "님";
    for (const std::string& text :
         {std::string("사업자 등록증 불러오는 중..."), std::string("인터넷 연결 실패!"), welcome}) {
        // The same text object is reused for all three lines, so each one needs its own step
        // before it is measured. The welcome comes last and is therefore the line in the picture.
        title->SetLoadingText(text);
        Step();
        ExpectFits(line, "status line");
    }
    title->MoveBarTo(20);
    title->ChangeHandle(BurnManager::BurnState::VLOW);
    Step(30);
    Shot("loading_welcome");
}

TEST_F(StartupRenderTest, AServiceFailureMessageFitsTheInternetPopup) {
    auto* popup = Managers::UI().ShowPopupUI<Popup_Internet>();
    ASSERT_NE(popup, nullptr);
    popup->Init();
    // As many problems as the popup lists, each as long as the service's longest, cut where a
    // server's answer is cut.
    std::vector<std::string> problems(5,
                                      "cannot open database /home/player/.local/share/bungeo/backend.sqlite: "
                                      "unable to open database file");
    // Five problems of 98 bytes make 490 bytes of input, while the cut leaves at most 320. It
    // counts bytes, not characters.
    std::string message = BackendConnection::StartFailureMessage(problems).substr(0, 320);
    popup->SetMessage(message);
    popup->SetRetry([] {});
    Step();
    ExpectFits(popup->GetText(0), "popup message");
    Shot("internet_service_failure");
}

TEST_F(StartupRenderTest, TheUpdateRequestAndItsTipFit) {
    auto* request = Managers::UI().ShowPopupUI<Popup_RequestVersion>();
    ASSERT_NE(request, nullptr);
    request->Init();
    request->SetVersion("10.12.13", "10.12.12");
    Step();
    ExpectFits(request->GetText(Popup_RequestVersion::Texts::Text_RequestVersion), "update request");
    Shot("request_version");
    // The request is not closed first, so the tip opens with it still on the popup stack.
    auto* tip = Managers::UI().ShowPopupUI<Popup_RequestTip>();
    ASSERT_NE(tip, nullptr);
    tip->Init();
    Step();
    ExpectFits(Find("Text_Tip")->GetComponent<engine::Text>(), "update tip");
    Shot("request_tip");
}

TEST_F(StartupRenderTest, TheUpdateNotesWithTheirVersionListOpen) {
    Managers::UpdateList().Init();
    auto* notes = dynamic_cast<Popup_Update*>(Managers::UI().TopPopup());
    ASSERT_NE(notes, nullptr);
    // Adds a second version beside the one Init put in the list, so the opened drop-down has more
    // than one row to draw.
    notes->SetVersion("0.0.9");
    Step();
    engine::Text* text = notes->GetText(Popup_Update::Texts::Text_Update);
    // ExpectFits would fail here, because these notes are taller than their view by design. Only
    // the width has to fit; the height must exceed 1120 instead.
    EXPECT_LE(text->Layout().width, text->transform()->rect().width + 0.5f);
    EXPECT_GT(text->Layout().height, 1120) << "the shipped notes are meant to need a scroll";
    notes->GetDropdown(Popup_Update::Dropdowns::Dropdown_Version)->Show();
    Step();
    Shot("update_notes_versions");
}
