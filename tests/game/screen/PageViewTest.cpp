/*
 * Builds a small lobby of four pages with a scroll bar, tabs and one nested list, then drives its
 * NestedScrollManager by direct calls and by stepped frames. A drag end, a tab click or ChangeArea
 * picks the target page at once, while the bar's value moves there over later frames. The tests
 * therefore check the target index right after a call, but step many frames before checking the
 * bar, slider, tabs and icons. Drags that start in the list reach the same manager through
 * ScrollScript.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "game/present/NestedScrollManager.h"
#include "game/present/ScrollScript.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

GameObject* Child(GameObject* parent, const std::string& name) {
    return GameObject::Create(name, parent ? parent->transform() : nullptr);
}

/// The lobby's page view in miniature: a horizontal view of four pages (the second holds a list)
/// with its scroll bar, and the tab bar beside it.
class PageViewTest : public ::testing::Test {
protected:
    PageViewTest() {
        // The whole tree has to stand before the manager is added and the first frame runs. The
        // bar and the content are handed over by reference, so they are set before that step too.
        GameObject* root = Child(nullptr, "Lobby");
        GameObject* view = Child(root, "PageView");
        view->SetTag("NeastedMgr");
        pageScroll = view->AddComponent<ScrollRect>();
        GameObject* content = Child(view, "Content");
        for (int i = 0; i < 4; ++i) {
            GameObject* page = Child(content, "Page" + std::to_string(i));
            if (i == 1) {
                list = page->AddComponent<ScrollScript>();
                GameObject* safe = Child(page, "SafeArea");
                listBar = Child(safe, "Scrollbar Vertical")->AddComponent<Scrollbar>();
            }
        }
        GameObject* barObject = Child(root, "Scrollbar Horizontal");
        bar = barObject->AddComponent<Scrollbar>();
        GameObject* tabs = Child(root, "TabLayer");
        slider = Child(tabs, "TabSlider")->AddComponent<Slider>();
        // Tab i belongs to page i, and the three vectors are filled in the same order, so one
        // index serves all of them in the tests.
        for (int i = 0; i < 4; ++i) {
            GameObject* tab = Child(tabs, "Tab" + std::to_string(i));
            tab->AddComponent<Image>();
            buttons.push_back(tab->AddComponent<Button>());
            icons.push_back(Child(tab, "Icon")->transform());
            labels.push_back(Child(tab, "Label"));
        }
        manager = view->AddComponent<NestedScrollManager>();
        manager->scrollBar.Reset(bar);
        manager->contentTrans.Reset(content->transform());
        h.Step();
    }

    PointerEventData Drag(float dx) {
        PointerEventData e;
        e.delta = {dx, 0};
        return e;
    }

    // Declared first, so the harness exists before the constructor body creates objects and is
    // destroyed after the other members.
    test::Harness h;
    NestedScrollManager* manager = nullptr;
    ScrollRect* pageScroll = nullptr;
    ScrollScript* list = nullptr;
    Scrollbar* listBar = nullptr;
    Scrollbar* bar = nullptr;
    Slider* slider = nullptr;
    std::vector<Button*> buttons;
    std::vector<RectTransform*> icons;
    std::vector<GameObject*> labels;
};

TEST_F(PageViewTest, StartsOnTheThirdPageAndGlidesThereATenthPerFrame) {
    EXPECT_EQ(manager->GetTargetIndex(), 2);
    EXPECT_FLOAT_EQ(manager->pos[3], 1);
    EXPECT_NEAR(bar->value(), 2.f / 3 * 0.1f, 1e-5f);  // the first frame's step
    // Closing a tenth of the gap per frame leaves 2/3 * 0.9^121, about 2e-6, after 121 frames, far
    // inside the tolerance.
    h.Step(120);
    EXPECT_NEAR(bar->value(), 2.f / 3, 1e-3f);
    EXPECT_NEAR(slider->value(), bar->value(), 1e-2f);
    for (int i = 0; i < 4; ++i) {
        bool target = i == 2;
        EXPECT_FLOAT_EQ(buttons[i]->transform()->rect().width, target ? 320 : 195) << i;
        EXPECT_NEAR(icons[i]->localPosition().y, target ? 100 : 20, 0.5f) << i;
        EXPECT_NEAR(icons[i]->localScale().x, target ? 1.2f : 1.f, 1e-3f) << i;
        EXPECT_EQ(labels[i]->activeSelf(), target) << i;
    }
}

TEST_F(PageViewTest, DragEndSnapsToTheNearestPageOrFlicksOnePage) {
    h.Step(120);
    struct Case {
        float endValue;  // scroll value where the drag lets go
        float lastStep;  // the last drag step, canvas units
        int page;
    };
    // Pages sit at 0, 1/3, 2/3 and 1. A release at 0.70 is nearest to page 2, the page the drag
    // began on, so the last step decides: 5 stays, 25 goes back one page, -25 goes on one. At 0.45
    // the nearest page is already 1, so the flick adds nothing.
    for (Case c : {Case{0.70f, 5, 2}, Case{0.70f, 25, 1}, Case{0.70f, -25, 3}, Case{0.45f, -25, 1},
                   Case{0.95f, 0, 3}}) {
        // Every row starts settled on page 2; otherwise the row before would decide where the drag
        // begins.
        manager->ChangeArea(2);
        bar->SetValue(2.f / 3);
        auto e = Drag(c.lastStep);
        manager->OnBeginDrag(e);
        manager->OnDrag(e);
        EXPECT_TRUE(manager->IsDrag);
        // No frame runs inside the loop, so the glide can't move this value before the drag ends.
        bar->SetValue(c.endValue);
        manager->OnEndDrag(e);
        EXPECT_FALSE(manager->IsDrag);
        EXPECT_EQ(manager->GetTargetIndex(), c.page) << c.endValue << " " << c.lastStep;
        EXPECT_NEAR(manager->targetPos, manager->pos[c.page], 1e-6f);
    }
    // No page past the ends.
    manager->ChangeArea(3);
    bar->SetValue(1);
    // From page 3 this flick would ask for index 4.
    auto e = Drag(-40);
    manager->OnBeginDrag(e);
    manager->OnEndDrag(e);
    EXPECT_EQ(manager->GetTargetIndex(), 3);
}

TEST_F(PageViewTest, TurningToTheListPageScrollsTheListToItsTop) {
    h.Step(120);
    listBar->SetValue(0.2f);
    bar->SetValue(0.30f);  // dragged from page 2 to near page 1
    auto e = Drag(0);
    // OnBeginDrag is skipped here, so the page the drag started from is written by hand. It must
    // differ from the target for this to count as a turn to the list page.
    manager->curPos = manager->pos[2];
    manager->OnEndDrag(e);
    EXPECT_EQ(manager->GetTargetIndex(), 1);
    EXPECT_FLOAT_EQ(listBar->value(), 1);
}

TEST_F(PageViewTest, TabButtonsTurnToTheirPage) {
    buttons[0]->onClick.Invoke();
    EXPECT_EQ(manager->GetTargetIndex(), 0);
    h.Step(120);
    EXPECT_NEAR(bar->value(), 0, 1e-3f);
}

TEST_F(PageViewTest, SidewaysDragsInsideAListTurnPagesAndUpDownDragsScrollIt) {
    ASSERT_EQ(list->nestedManager(), manager);
    ASSERT_EQ(list->parentScrollRect(), pageScroll);
    PointerEventData sideways;
    // The small part on the other axis shows that the larger one decides: 30 against 4 is
    // sideways, 2 against 30 below is up and down.
    sideways.delta = {30, 4};
    list->OnBeginDrag(sideways);
    list->OnDrag(sideways);
    EXPECT_TRUE(manager->IsDrag);
    list->OnEndDrag(sideways);
    EXPECT_FALSE(manager->IsDrag);

    PointerEventData upDown;
    upDown.delta = {2, 30};
    list->OnBeginDrag(upDown);
    list->OnDrag(upDown);
    // The manager stays idle, so this drag doesn't turn pages.
    EXPECT_FALSE(manager->IsDrag);
    list->OnEndDrag(upDown);
}

}  // namespace
