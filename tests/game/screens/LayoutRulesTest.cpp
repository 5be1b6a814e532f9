#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/Toggle.h"
#include "game/present/lang/ReadingPrefs.h"
#include "game/present/lang/Strings.h"
#include "game/views/hud/BaseArea.h"
#include "game/views/hud/Scene_Game.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/ReferenceScreen.h"

using engine::GameObject;
using engine::Rect;

// The screens keep the rules of the art direction: touch targets at least 120 px tall, 40 px
// apart and inside the 48 px safe margins; no text a player reads below 36 px, and none cut by
// its box — in each language at each text size, measured with the fonts the game draws with.
namespace {

struct Target {
    std::string name;
    Rect rect;  // canvas pixels
    const GameObject* object = nullptr;
};

Rect RootRect(const GameObject& o) {
    engine::Vector2 c[4];
    o.transform()->GetRootCorners(c);
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {x0, y0, x1 - x0, y1 - y0};
}

/// The space between two rectangles along the axis where they are furthest apart (0 if they overlap).
float Gap(const Rect& a, const Rect& b) {
    float dx = std::max(b.x - (a.x + a.width), a.x - (b.x + b.width));
    float dy = std::max(b.y - (a.y + a.height), a.y - (b.y + b.height));
    return std::max({dx, dy, 0.f});
}

/// Everything on screen a finger presses: buttons and toggles, and the touch boxes of the grill
/// and the guests; `visible` tells whether a point lies in the part of the screen that shows it.
std::vector<Target> Targets(const std::function<bool(const GameObject&, const Rect&)>& visible) {
    std::vector<Target> out;
    for (engine::Selectable* s : engine::World::Get().FindObjectsOfType<engine::Selectable>()) {
        if (!dynamic_cast<engine::Button*>(s) && !dynamic_cast<engine::Toggle*>(s)) {
            continue;
        }
        Rect r = RootRect(*s->gameObject());
        if (visible(*s->gameObject(), r)) {
            out.push_back({s->gameObject()->name(), r, s->gameObject()});
        }
    }
    for (engine::BoxCollider2D* box : engine::World::Get().FindObjectsOfType<engine::BoxCollider2D>()) {
        if (!box->isActiveAndEnabled()) {
            continue;
        }
        // The box is in world units laid over the object's own pixels.
        const engine::Affine m = box->transform()->LocalToRoot();
        const engine::Vector2 centre = box->offset() * engine::kPixelsPerUnit;
        const engine::Vector2 half = box->size() * (engine::kPixelsPerUnit * 0.5f);
        const engine::Vector2 a = m.Apply(centre - half), b = m.Apply(centre + half);
        Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        if (visible(*box->gameObject(), r)) {
            out.push_back({box->gameObject()->name() + " (touch box)", r, box->gameObject()});
        }
    }
    return out;
}

void ExpectTouchRules(const std::vector<Target>& targets, bool checkHeights) {
    for (size_t i = 0; i < targets.size(); ++i) {
        const Target& t = targets[i];
        if (checkHeights || t.name.find("touch box") == std::string::npos) {
            EXPECT_GE(t.rect.height, 120 - 0.5f) << t.name << " is too short to press";
        }
        EXPECT_GE(t.rect.x, -540 + 48 - 0.5f) << t.name << " enters the left margin";
        EXPECT_LE(t.rect.x + t.rect.width, 540 - 48 + 0.5f) << t.name << " enters the right margin";
        EXPECT_GE(t.rect.y, -960 + 48 - 0.5f) << t.name << " enters the bottom margin";
        EXPECT_LE(t.rect.y + t.rect.height, 960 - 48 + 0.5f) << t.name << " enters the top margin";
        for (size_t j = i + 1; j < targets.size(); ++j) {
            EXPECT_GE(Gap(t.rect, targets[j].rect), 40 - 0.5f)
                << t.name << " is too close to " << targets[j].name;
        }
    }
}

/// Why a text does not fit its box, or empty: its lines taller than the box, or (wrapping) wider.
/// A label that may run past its box sideways is held to the height only.
std::string Clipped(const engine::Text& text) {
    const Rect box = text.transform()->rect();
    engine::Text::Settings s;
    s.font = text.font();
    s.size = text.EffectiveFontSize();
    s.richText = text.supportRichText();
    s.lineSpacing = text.lineSpacing();
    s.alignment = text.alignment();
    engine::TextLayout layout;
    const bool wraps = text.horizontalOverflow() == engine::HorizontalWrapMode::Wrap;
    engine::Text::LayoutText(text.text(), s, wraps ? box.width : -1, box, layout);
    if (layout.height > box.height + 1.5f) {
        return "is cut: its lines need " + std::to_string(static_cast<int>(layout.height)) +
               " px, the box has " + std::to_string(static_cast<int>(box.height));
    }
    if (wraps && layout.width > box.width + 1.5f) {
        return "is cut at the side";
    }
    return {};
}

void ExpectReadableTexts(const std::function<bool(const GameObject&, const Rect&)>& visible) {
    for (engine::Text* text : engine::World::Get().FindObjectsOfType<engine::Text>()) {
        if (!text->text().empty() && visible(*text->gameObject(), RootRect(*text->gameObject()))) {
            EXPECT_GE(text->EffectiveFontSize(), 36)
                << text->gameObject()->name() << ": \"" << text->text() << "\"";
            const std::string clipped = Clipped(*text);
            EXPECT_TRUE(clipped.empty())
                << text->gameObject()->name() << ": \"" << text->text() << "\" " << clipped;
        }
    }
}

bool Intersects(const Rect& r, float y0, float y1) {
    return r.y < y1 && r.y + r.height > y0;
}

/// A language and a text size (percent).
using Reading = std::tuple<Language, int>;

class LayoutRulesTest : public SceneTest, public ::testing::WithParamInterface<Reading> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screen.Open("layout"));
        strings::SetLanguage(std::get<0>(GetParam()));
        engine::SetTextScale(static_cast<float>(std::get<1>(GetParam())) / 100.f);
    }
    void TearDown() override {
        engine::World::Get().Reset();
        screen.Close();
    }
    test::ReferenceScreen screen;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Readings, LayoutRulesTest,
                         ::testing::Combine(::testing::Values(Language::Korean, Language::English),
                                            ::testing::ValuesIn(reading::kTextSizes)),
                         [](const ::testing::TestParamInfo<Reading>& info) {
                             return std::string(strings::Code(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_P(LayoutRulesTest, Lobby) {
    Boot();
    ASSERT_TRUE(h.LoadScene("Lobby"));
    h.Step(2);
    auto all = [](const GameObject&, const Rect&) { return true; };
    std::vector<Target> targets = Targets(all);
    EXPECT_EQ(targets.size(), 7u);  // six buttons and the boost toggle
    ExpectTouchRules(targets, true);
    ExpectReadableTexts(all);
}

TEST_P(LayoutRulesTest, GameScreenInBothViewsWithEverySpecialButtonShown) {
    StartDay();
    auto* screen = Managers::UI().GetSceneUI<Scene_Game>();
    for (int type : {BaseArea::Dough, BaseArea::Topping, BaseArea::Pan}) {
        screen->baseArea->ActiveSpecialButton(type);
    }
    for (float view : {0.f, 1.f}) {
        SCOPED_TRACE(view == 0 ? "grill" : "guests");
        screen->SetScrollView(view);
        h.Step(2);
        // The scrolling content shows only between the top bar and the bar of the view buttons.
        GameObject* viewport = h.Find("Viewport");
        const Rect port = RootRect(*viewport);
        auto visible = [&](const GameObject& o, const Rect& r) {
            return !o.IsDescendantOf(viewport) || Intersects(r, port.y, port.y + port.height);
        };
        std::vector<Target> targets = Targets(visible);
        // The view buttons and the special buttons at least, and in each view its own touch boxes.
        const auto inContent = std::count_if(targets.begin(), targets.end(), [&](const Target& t) {
            return t.object->IsDescendantOf(viewport);
        });
        EXPECT_GE(targets.size(), 5u);
        EXPECT_GT(inContent, 0) << "nothing to press in the scrolling content";
        for (const Target& t : targets) {
            if (t.object->IsDescendantOf(viewport)) {
                EXPECT_TRUE(t.rect.y >= port.y - 0.5f &&
                            t.rect.y + t.rect.height <= port.y + port.height + 0.5f)
                    << t.name << " is cut by the edge of the view";
            }
        }
        // The guests' touch boxes are as tall as their heads, which the pictures decide.
        ExpectTouchRules(targets, false);
        ExpectReadableTexts(visible);
    }
}

// The finished receipt and its retry notice: only what lies on the popup counts, the day under
// its dimmed backdrop takes no touches.
TEST_P(LayoutRulesTest, ReceiptWithItsButtonsAndItsRetry) {
    StartDay();
    GameManager& game = Managers::Game();
    game.GameData()->delay_receipt_check = true;  // the triple button shows, counting down
    game.GameData()->delay_receipt = 30;
    game.SaveData()->openTime = 0;
    h.Step();
    GameObject* receipt = h.Find("Popup_Receipt");
    ASSERT_NE(receipt, nullptr);
    h.StepSeconds(5);
    auto onReceipt = [receipt](const GameObject& o, const Rect&) { return o.IsDescendantOf(receipt); };
    std::vector<Target> targets = Targets(onReceipt);
    EXPECT_EQ(targets.size(), 2u);  // the two cash-ups
    ExpectTouchRules(targets, true);
    ExpectReadableTexts(onReceipt);

    // Nobody has logged in here: the settlement is refused and the notice offers its retry.
    ASSERT_TRUE(h.Tap("Btn_NormalCashUp"));
    ASSERT_TRUE(StepUntil([this] { return h.Find("Btn_Retry") != nullptr; }, 30));
    targets = Targets(onReceipt);
    EXPECT_EQ(targets.size(), 1u);
    ExpectTouchRules(targets, true);
    ExpectReadableTexts(onReceipt);
}
