/*
 * Runs the UI manager against small templates written in the test class's constructor, checking
 * where views land, how popups stack and what closing does. A show call picks a template by class
 * name or by an explicit name and returns the view before its Init() has run. For popups, Init()
 * takes the next sorting number from the shared `ui.order`, which rests at 10, and closing gives
 * it back. An object that is closed and not pooled is gone after the next `h.Step()`, so checks on
 * its lifetime come after that call.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "game/present/UI_Effect.h"
#include "game/present/UI_Popup.h"
#include "game/present/UI_Scene.h"
#include "game/state/Poolable.h"
#include "tests/game/ui/UiFixture.h"

using namespace engine;

namespace {

// The type's name doubles as the template's name, so renaming it means renaming its path in the
// constructor below.
struct Popup_First : UI_Popup {};
struct Popup_Second : UI_Popup {};
struct Scene_Test : UI_Scene {
    void Init() override {
        UI_Scene::Init();
        initialised = true;
    }
    // Tells whether Init() has run, which shows that ShowSceneUI leaves that call to its caller.
    bool initialised = false;
};
struct Effect_Test : UI_Effect {};
struct SubItem_Test : UI_Base {
    void Init() override {}
};
// The constructor writes no template under this name, yet MakeAlarm<Banner>() must still return a
// view.
struct Banner : UI_Base {
    void Init() override {}
};

class UIManagerTest : public UiFixture {
protected:
    UIManagerTest() {
        // The offset and size differ from full stretch, so ExpectFullStretch passes only if
        // showing the popup overwrites them.
        WritePrefab("UI/Popup/Popup_First",
                    R"({"rect": {"anchoredPosition": [30, 30], "sizeDelta": [500, 500]}})");
        WritePrefab("UI/Popup/Popup_Second", R"({})");
        WritePrefab("UI/Popup/Popup_Pooled", R"({"components": [{"type": "Poolable"}]})");
        WritePrefab("UI/Scene/Scene_Test", R"({})");
        WritePrefab("UI/Effect/Effect_Test", R"({})");
        WritePrefab("UI/SubItem/SubItem_Test",
                    R"({"rect": {"anchoredPosition": [7, 8], "scale": [3, 3, 1]}})");
        WritePrefab("UI/SubItem/Alarm", R"({"rect": {"sizeDelta": [10, 10]}})");
    }
    // The Canvas is dereferenced unchecked, so the tests call this only after the view's Init().
    static int SortOrder(UI_Base* view) { return view->gameObject()->GetComponent<Canvas>()->sortingOrder(); }
    static void ExpectFullStretch(GameObject* go) {
        RectTransform* rt = go->transform();
        EXPECT_EQ(rt->anchorMin(), Vector2(0, 0));
        EXPECT_EQ(rt->anchorMax(), Vector2(1, 1));
        EXPECT_EQ(rt->sizeDelta(), Vector2(0, 0));
        EXPECT_EQ(rt->anchoredPosition(), Vector2(0, 0));
        EXPECT_EQ(rt->localScale(), Vector3(1, 1, 1));
    }
};

}  // namespace

TEST_F(UIManagerTest, ViewsGoUnderTheirRootsFullStretchNamedAfterTheirClass) {
    auto* popup = ui.ShowPopupUI<Popup_First>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->gameObject()->name(), "Popup_First");
    EXPECT_EQ(popup->gameObject()->parent(), ui.PopupRoot());
    ExpectFullStretch(popup->gameObject());

    auto* scene = ui.ShowSceneUI<Scene_Test>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->gameObject()->parent(), ui.SceneRoot());
    EXPECT_EQ(ui.GetSceneUI<Scene_Test>(), scene);
    EXPECT_FALSE(scene->initialised);  // the caller initialises
    scene->Init();
    EXPECT_EQ(SortOrder(scene), 0);
    // Still 10 although a popup is open: that popup was never initialised, and the scene view
    // sorts at 0 without taking a number.
    EXPECT_EQ(ui.order, 10);

    auto* effect = ui.ShowEffectUI<Effect_Test>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->gameObject()->parent(), ui.EffectRoot());

    // An explicit name picks another template for the same class.
    auto* second = ui.ShowPopupUI<Popup_First>("Popup_Second");
    ASSERT_NE(second, nullptr);
    // The object is named after the template, not after the class.
    EXPECT_EQ(second->gameObject()->name(), "Popup_Second");
    EXPECT_EQ(ui.popupCount(), 2);
}

TEST_F(UIManagerTest, PopupsSortAboveEachOtherAndOnlyTheTopCloses) {
    auto* first = ui.ShowPopupUI<Popup_First>();
    first->Init();
    auto* second = ui.ShowPopupUI<Popup_Second>();
    second->Init();
    EXPECT_EQ(SortOrder(first), 10);
    EXPECT_EQ(SortOrder(second), 11);
    EXPECT_EQ(ui.order, 12);

    h.log().Clear();
    // The second popup is on top, so this close is refused: count and order stay, and the Step()
    // below would expose a destruction that was merely delayed.
    first->ClosePopupUI();
    EXPECT_TRUE(h.log().Contains("Close Popup Failed"));
    EXPECT_EQ(ui.popupCount(), 2);
    EXPECT_EQ(ui.order, 12);
    h.Step();
    EXPECT_TRUE(first->IsAlive());

    // Taken before closing, because the raw pointer dangles once Step() destroys the object.
    Weak<GameObject> secondObject(second->gameObject());
    second->ClosePopupUI();
    EXPECT_EQ(ui.popupCount(), 1);
    EXPECT_EQ(ui.order, 11);
    h.Step();
    EXPECT_FALSE(secondObject);

    ui.ClosePopupUI(first);
    EXPECT_EQ(ui.popupCount(), 0);
    EXPECT_EQ(ui.order, 10);
    ui.ClosePopupUI();  // empty: nothing
    // The stack is empty, so the order must not drop below 10. No Step() has run since `first` was
    // closed, so the pointer has not outlived its object here.
    ui.ClosePopupUI(first);
    EXPECT_EQ(ui.order, 10);
}

TEST_F(UIManagerTest, ShowingAnOpenPopupAgainOpensASecondOne) {
    auto* a = ui.ShowPopupUI<Popup_First>();
    auto* b = ui.ShowPopupUI<Popup_First>();
    EXPECT_NE(a, b);
    EXPECT_EQ(ui.TopPopup(), b);
    ui.CloseAllPopupUI();
    EXPECT_EQ(ui.popupCount(), 0);
}

TEST_F(UIManagerTest, ClearClosesEveryPopupAndForgetsTheSceneView) {
    ui.ShowSceneUI<Scene_Test>();
    // Both popups are initialised, which raises the order to 12, so the 10 expected after Clear()
    // shows a real reset.
    ui.ShowPopupUI<Popup_First>()->Init();
    ui.ShowPopupUI<Popup_Second>()->Init();
    ui.Clear();
    EXPECT_EQ(ui.popupCount(), 0);
    EXPECT_EQ(ui.order, 10);
    EXPECT_EQ(ui.GetSceneUI<Scene_Test>(), nullptr);
    h.Step();
    EXPECT_EQ(ui.PopupRoot()->childCount(), 0);
}

TEST_F(UIManagerTest, AClosedPooledPopupGoesBackToItsPool) {
    auto* popup = ui.ShowPopupUI<Popup_First>("Popup_Pooled");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->gameObject()->parent(), ui.PopupRoot());
    ui.ClosePopupUI();
    h.Step();
    // Reading `popup` after Step() works only because a pooled view is deactivated instead of
    // destroyed.
    EXPECT_TRUE(popup->IsAlive());
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(pool.FindPool("Popup_Pooled")->idleCount(), 5);
    // Five objects are idle, and the one returned last must come out first.
    EXPECT_EQ(ui.ShowPopupUI<Popup_First>("Popup_Pooled"), popup);
}

TEST_F(UIManagerTest, MissingTemplateYieldsNothing) {
    EXPECT_EQ(ui.ShowPopupUI<Popup_First>("Popup_Nowhere"), nullptr);
    EXPECT_TRUE(h.log().Contains("Failed to load prefab : UI/Popup/Popup_Nowhere"));
    EXPECT_EQ(ui.popupCount(), 0);
    EXPECT_EQ(ui.ShowSceneUI<Scene_Test>("Nope"), nullptr);
    EXPECT_EQ(ui.sceneUI(), nullptr);
}

TEST_F(UIManagerTest, SubItemsAndAlarmsArePlacedAsAsked) {
    GameObject* parent = GameObject::Create("List", ui.SceneRoot()->transform());
    auto* stretched = ui.MakeSubItem<SubItem_Test>(parent->transform());
    ASSERT_NE(stretched, nullptr);
    EXPECT_EQ(stretched->gameObject()->parent(), parent);
    ExpectFullStretch(stretched->gameObject());

    auto* kept = ui.MakeSubItem<SubItem_Test>(parent->transform(), "", false);
    RectTransform* rt = kept->transform();
    EXPECT_EQ(rt->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(rt->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(rt->anchorMin(), Vector2(0.5f, 0.5f));  // anchors and size from the template
    // The template gives neither anchors nor size, so these are the defaults; only its scale of 3
    // and its offset of (7, 8) are reset.
    EXPECT_EQ(rt->sizeDelta(), Vector2(100, 100));

    auto* alarm = ui.MakeAlarm<Banner>();
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->gameObject()->parent(), ui.AlarmRoot());
    EXPECT_EQ(alarm->transform()->anchorMin(), Vector2(0, 0.5f));
    EXPECT_EQ(alarm->transform()->anchorMax(), Vector2(1, 0.5f));
    EXPECT_EQ(alarm->transform()->sizeDelta(), Vector2(0, 110));
    // Both vertical anchors are 0.5, so the parent's height adds nothing: 0 + 110 = 110.
    EXPECT_FLOAT_EQ(alarm->transform()->rect().height, 110);
}

TEST_F(UIManagerTest, RootIsCreatedEmptyWhenTheSceneHasNone) {
    World::Get().Reset();
    GameObject* root = ui.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "@UI_Root");
    EXPECT_EQ(ui.Root(), root);
    // A root made on demand has no children for the popups to go under.
    EXPECT_EQ(ui.PopupRoot(), nullptr);
}
