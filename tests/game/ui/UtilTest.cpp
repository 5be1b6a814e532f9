/*
 * Covers small helpers, mostly through tables of inputs and expected results: colour parsing,
 * number formatting, the frame rate setting, child lookup and anchor presets. The pure text
 * helpers run without an engine; the others create a harness first because they touch objects,
 * time or preferences. SCOPED_TRACE names the failing row in the tables that use it.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/present/Extension.h"
#include "game/present/Util.h"
#include "tests/support/Harness.h"

using namespace engine;

TEST(UtilTest, HexColours) {
    struct Case {
        const char* text;
        int r, g, b, a;
    };
    // The rows cover the prefixes "#" and "0x", no prefix, and lower-case digits. Six digits give
    // an alpha of 255, while eight take it from the last pair, here 0x80 or 128.
    const Case cases[] = {
        {"#FFDF92", 0xFF, 0xDF, 0x92, 255},  {"FFDF92", 0xFF, 0xDF, 0x92, 255},
        {"0x527bf4", 0x52, 0x7B, 0xF4, 255}, {"#FFDF9280", 0xFF, 0xDF, 0x92, 0x80},
        {"FFDF928", 0xFF, 0xDF, 0x92, 255},  // 7 digits: no alpha
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Color color = Util::hexToColor(c.text);
        EXPECT_EQ(color, Color::FromBytes(c.r, c.g, c.b, c.a));
    }
    EXPECT_EQ(Util::hexToColor("#FFDF92"), Util::hexToColor("FFDF92"));

    log::Capture capture;
    Color bad = Util::hexToColor("#GG00");
    // Text that cannot be parsed gives opaque black, and the log quotes it.
    EXPECT_EQ(bad, Color::FromBytes(0, 0, 0, 255));
    EXPECT_TRUE(capture.Contains("#GG00"));
}

TEST(UtilTest, ThousandsAndColourWords) {
    // The minus sign must not count as a digit: -1000 becomes "-1,000", and 999 and -5 stay below
    // the first comma.
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1000, "-1,000"}, {-5, "-5"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(Util::GetThousandCommaText(value), text);
    }
    EXPECT_EQ(Util::ChangeColorWord("527bf4", "화력"), "<color=#527bf4>화력</color>");
}

TEST(UtilTest, SetGameFrameClampsStoresAndSaves) {
    test::Harness h;
    // Values are limited to the range 0 to 60, so -3 becomes 0 and 120 becomes 60. The limited
    // value is the one stored.
    const std::pair<int, int> cases[] = {{0, 0}, {-3, 0}, {120, 60}, {30, 30}, {60, 60}};
    for (const auto& [asked, expected] : cases) {
        SCOPED_TRACE(asked);
        Util::SetGameFrame(asked);
        EXPECT_EQ(Time::targetFrameRate(), expected);
        PlayerPrefs::Reload();  // read back from the file: it was saved
        // The fallback of -1 lies outside the allowed range, so a missing entry cannot pass for a
        // stored 0.
        EXPECT_EQ(PlayerPrefs::GetInt("FPS", -1), expected);
    }
}

TEST(UtilTest, FindChildRecursiveOrAmongDirectChildren) {
    test::Harness h;
    // Builds Root with three children: A, which holds a Target with an image; a second Target
    // without one; and the inactive Off, which holds Hidden.
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", root->transform());
    GameObject* deep = GameObject::Create("Target", a->transform());
    deep->AddComponent<Image>();
    GameObject* direct = GameObject::Create("Target", root->transform());
    GameObject* off = GameObject::Create("Off", root->transform());
    off->SetActive(false);
    GameObject* offChild = GameObject::Create("Hidden", off->transform());
    offChild->AddComponent<Image>();

    EXPECT_EQ(Util::FindChild(root, "Target", true), deep);  // depth first, parents before children
    EXPECT_EQ(Util::FindChild(root, "Target", false), direct);
    EXPECT_EQ(Util::FindChild<Image>(root, "Target", false), nullptr);  // the direct one has no image
    EXPECT_EQ(Util::FindChild<Image>(root, "Target", true), deep->GetComponent<Image>());
    EXPECT_EQ(Util::FindChild<Image>(root, "Hidden", true), nullptr);  // inactive are skipped
    EXPECT_EQ(Util::FindChild(root, "Off", false), off);               // but not among direct children
    // An empty name matches any object. With a type the first image in depth-first order wins;
    // without one, among direct children, it is simply the first child.
    EXPECT_EQ(Util::FindChild<Image>(root, "", true), deep->GetComponent<Image>());
    EXPECT_EQ(Util::FindChild(root, "", false), a);
    EXPECT_EQ(Util::FindChild(nullptr, "A", true), nullptr);
    // Whichever call runs first adds the image and the other must find it, so equal pointers mean
    // that no second one was added.
    EXPECT_EQ(Util::GetOrAddComponent<Image>(direct), Util::GetOrAddComponent<Image>(direct));
}

TEST(ExtensionTest, AnchorPresets) {
    test::Harness h;
    struct Case {
        Define::AnchorPresets preset;
        Vector2 min, max;
    };
    // A preset with equal min and max pins the rectangle to a point; where they differ on an axis,
    // it stretches along that axis.
    const Case cases[] = {
        {Define::AnchorPresets::TopLeft, {0, 1}, {0, 1}},
        {Define::AnchorPresets::MiddleCenter, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {Define::AnchorPresets::BottomRight, {1, 0}, {1, 0}},
        {Define::AnchorPresets::VertStretchCenter, {0.5f, 0}, {0.5f, 1}},
        {Define::AnchorPresets::HorStretchMiddle, {0, 0.5f}, {1, 0.5f}},
        {Define::AnchorPresets::HorStretchBottom, {0, 0}, {1, 0}},
        {Define::AnchorPresets::StretchAll, {0, 0}, {1, 1}},
    };
    GameObject* go = GameObject::Create("Rect");
    RectTransform* rt = go->transform();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        Extension::SetAnchor(rt, c.preset, 12, -34);
        EXPECT_EQ(rt->anchorMin(), c.min);
        EXPECT_EQ(rt->anchorMax(), c.max);
        EXPECT_EQ(rt->anchoredPosition(), Vector2(12, -34));
    }
    // These anchors match none of the presets above, so any change would show. BottomStretch
    // leaves them as they are and sets only the position.
    rt->SetAnchorMin({0.2f, 0.3f});
    rt->SetAnchorMax({0.4f, 0.5f});
    Extension::SetAnchor(rt, Define::AnchorPresets::BottomStretch, 5, 6);
    EXPECT_EQ(rt->anchorMin(), Vector2(0.2f, 0.3f));
    EXPECT_EQ(rt->anchorMax(), Vector2(0.4f, 0.5f));
    EXPECT_EQ(rt->anchoredPosition(), Vector2(5, 6));
}
