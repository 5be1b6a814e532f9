/*
 * Builds widgets from JSON through the ComponentRegistry, the way templates do, and checks what
 * the readers store, throw and log. FakeTemplate plays the context handed to the readers: plain
 * settings apply during Add, while references to other objects are queued with Defer and resolved
 * by Finish, which has to come after the tree is complete. The fixture registers the components
 * and installs a sprite resolver that knows a single sprite. Malformed settings raise errors,
 * whereas well-formed references to missing things are only logged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/log/Log.h"
#include "engine/resource/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;
using nlohmann::json;

namespace {

/// Builds components the way a template does: make by name, read settings, then run the deferred
/// references once the tree exists.
struct FakeTemplate : TemplateContext {
    // Paths are looked up from this object.
    GameObject* rootObject;
    std::vector<std::function<void()>> deferred;
    explicit FakeTemplate(GameObject* r) : rootObject(r) {}
    GameObject* root() const override { return rootObject; }
    // A path such as "Fill Area/Fill" is relative to the root and does not name the root itself.
    GameObject* FindByPath(std::string_view path) const override {
        return path.empty() ? rootObject : rootObject->Find(path);
    }
    // Queued functions run in the order they were added, and not before Finish.
    void Defer(std::function<void()> fn) override { deferred.push_back(std::move(fn)); }
    // The component is attached before its settings are read, so it already has an object when the
    // reader runs. If Read throws, the component stays on the object. Callers cast the result, so
    // the type name must match the class they cast to.
    Component* Add(GameObject* o, const char* type, const json& settings) {
        Component* c = o->AddComponent(ComponentRegistry::Make(type));
        ComponentRegistry::Read(type, *c, settings, *this);
        return c;
    }
    // Resolves the queued references. A queued function must not call Defer itself, because
    // growing the vector would invalidate the loop running over it. Clearing the queue afterwards
    // keeps a second call from running the same functions again.
    void Finish() {
        for (auto& fn : deferred) {
            fn();
        }
        deferred.clear();
    }
};

class UiComponentsTest : public uitest::UiTest {
protected:
    // The base goes first, since it resets the world and makes the canvas that the tests hang
    // their objects on. Registration is repeated for each test, so it has to tolerate names it
    // already knows.
    void SetUp() override {
        UiTest::SetUp();
        RegisterUiComponents();
        sprite.name = "Panel";
        ui::SetSpriteResolver(
            [this](std::string_view ref) { return ref == "Sprites/UI:Panel" ? &sprite : nullptr; });
    }
    void TearDown() override {
        // The resolver captures this fixture and hands out a pointer to its sprite, so it is
        // removed before the fixture is destroyed.
        ui::SetSpriteResolver(nullptr);
        UiTest::TearDown();
    }
    Sprite sprite;
};

TEST_F(UiComponentsTest, EveryWidgetIsRegistered) {
    for (const char* type : {"Image",
                             "Text",
                             "Outline",
                             "CanvasGroup",
                             "Canvas",
                             "CanvasScaler",
                             "Mask",
                             "RectMask2D",
                             "Button",
                             "Toggle",
                             "ToggleGroup",
                             "Slider",
                             "Scrollbar",
                             "ScrollRect",
                             "Dropdown",
                             "InputField",
                             "HorizontalLayoutGroup",
                             "VerticalLayoutGroup",
                             "GridLayoutGroup",
                             "ContentSizeFitter",
                             "LayoutElement",
                             "Animator",
                             "EventSystem"}) {
        EXPECT_TRUE(ComponentRegistry::Has(type)) << type;
    }
}

TEST_F(UiComponentsTest, SettingsAndReferencesAreRead) {
    GameObject* root = GameObject::Create("Root", canvasObject->transform());
    // The fill sits two levels down, so the slider's reference has to walk a path of two names.
    GameObject* fill =
        GameObject::Create("Fill", GameObject::Create("Fill Area", root->transform())->transform());
    FakeTemplate t(root);
    auto* image = static_cast<Image*>(t.Add(root, "Image", json::parse(R"({
        "sprite": "Sprites/UI:Panel", "imageType": "Filled", "fillAmount": 0.4, "color": "#FFDF92", "raycastTarget": false
    })")));
    auto* slider = static_cast<Slider*>(t.Add(root, "Slider", json::parse(R"({
        "minValue": 0.01, "maxValue": 2, "value": 1, "fillRect": "Fill Area/Fill", "targetGraphic": "",
        "interactable": false
    })")));
    auto* text =
        static_cast<Text*>(t.Add(GameObject::Create("Label", root->transform()), "Text", json::parse(R"({
        "text": "붕어빵", "font": "TitleBold", "fontSize": 48, "alignment": "MiddleCenter",
        "horizontalOverflow": "Overflow", "supportRichText": false
    })")));
    // Reading the slider has already finished here, yet its fill is unset until the queue runs,
    // even though the target exists.
    EXPECT_EQ(slider->fillRect(), nullptr) << "references wait for the whole tree";
    t.Finish();

    EXPECT_EQ(image->sprite(), &sprite);
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.4f);
    EXPECT_EQ(image->color().R8(), 0xFF);
    EXPECT_EQ(image->color().B8(), 0x92);
    EXPECT_FALSE(image->raycastTarget());
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_EQ(slider->fillRect(), fill->transform());
    // The graphic is given as a path to an object; the reader picks the Image on it.
    EXPECT_EQ(slider->targetGraphic(), image);
    EXPECT_FALSE(slider->interactable());
    EXPECT_EQ(text->text(), "붕어빵");
    EXPECT_EQ(text->font(), "TitleBold");
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(text->horizontalOverflow(), HorizontalWrapMode::Overflow);
    EXPECT_FALSE(text->supportRichText());
}

// Each case is wrong in its own way: an unknown enum name, a word for a number, a colour of five
// digits, a number for a path, a size with one element, and an array where an object of settings
// belongs. The message must name the type and the key, or just the type when no single key is to
// blame.
TEST_F(UiComponentsTest, BadSettingsAreClearErrors) {
    GameObject* root = GameObject::Create("Root", canvasObject->transform());
    FakeTemplate t(root);
    struct Case {
        const char* type;
        const char* settings;
        const char* mentions;
    };
    const Case cases[] = {
        {"Image", R"({"imageType": "Stretched"})", "Image.imageType"},
        {"Image", R"({"fillAmount": "half"})", "Image.fillAmount"},
        {"Text", R"({"color": "#12345"})", "Text.color"},
        {"Slider", R"({"fillRect": 3})", "Slider.fillRect"},
        {"GridLayoutGroup", R"({"cellSize": [1]})", "GridLayoutGroup.cellSize"},
        {"Button", R"([1, 2])", "Button"},
    };
    for (const Case& c : cases) {
        Component* comp = root->AddComponent(ComponentRegistry::Make(c.type));
        // Reaching ADD_FAILURE means that nothing was thrown. Only std::runtime_error counts as a
        // clear error: the JSON library's own exceptions do not derive from it, so a raw one would
        // escape the catch and fail the test.
        try {
            ComponentRegistry::Read(c.type, *comp, json::parse(c.settings), t);
            ADD_FAILURE() << c.type << " accepted " << c.settings;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST_F(UiComponentsTest, MissingTargetsAreLoggedAndLeftEmpty) {
    GameObject* root = GameObject::Create("Root", canvasObject->transform());
    FakeTemplate t(root);
    // Created before anything is read, so that it hears messages from both Add and Finish.
    log::Capture capture;
    auto* image = static_cast<Image*>(t.Add(root, "Image", json::parse(R"({"sprite": "Sprites/UI:Nope"})")));
    auto* button =
        static_cast<Button*>(t.Add(root, "Button", json::parse(R"({"targetGraphic": "Missing/Child"})")));
    t.Finish();
    EXPECT_EQ(image->sprite(), nullptr);
    // The log has to quote the reference that failed, so that the bad entry can be found in a
    // template.
    EXPECT_TRUE(capture.Contains("Sprites/UI:Nope"));
    EXPECT_TRUE(capture.Contains("Missing/Child"));
    (void)button;
}

}  // namespace
