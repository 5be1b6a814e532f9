/*
 * Checks that JSON template files under a temporary asset root become object trees, and that
 * faulty files are reported instead. A test writes its prefab text, loads it through the resource
 * cache and instantiates it, then reads the resulting objects. The Probe component makes the
 * hidden part visible: its reader runs while the tree is built and defers reference lookups, and
 * its wake-up callbacks append to a shared event list, so the order of building, resolving and
 * waking can be compared as plain strings. The fixture empties that list, the world and the cache
 * before each test. A last test covers the component registry without the fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/physics/Layers.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Template.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Shared by every Probe and its reader, so entries from different objects keep their relative
// order. SetUp empties it; a test that instantiates twice would see both copies' entries.
std::vector<std::string> events;

/// Records what it sees when it wakes: the reference its settings named, and its children.
struct Probe : Behaviour {
    std::string label;
    // Stays empty until the deferred lookup in ReadProbe has run, in which case Awake reports
    // "none". That makes a reference resolved too late show up in the event text.
    Weak<GameObject> target;
    const char* TypeName() const override { return "Probe"; }
    // The child count and the target name are taken at the moment of waking, so the entry shows
    // whether the tree was complete and the references resolved by then.
    void Awake() override {
        events.push_back(label + ".Awake children=" + std::to_string(gameObject()->childCount()) +
                         " target=" + (target ? target->name() : std::string("none")));
    }
    void OnEnable() override { events.push_back(label + ".OnEnable"); }
};

// Fills a Probe from its JSON settings. A missing label becomes "?", while target and strict are
// looked at only when present, so a prefab can leave them out.
void ReadProbe(Probe& p, const nlohmann::json& j, TemplateContext& ctx) {
    p.label = j.value("label", std::string("?"));
    if (j.contains("type")) {
        // The component's type names the reader; it is no setting of the component.
        events.push_back(p.label + " got its type as a setting");
    }
    if (j.contains("target")) {
        std::string path = j["target"].get<std::string>();
        // The lookup has to wait because the named object may not have been built yet. The path is
        // copied into the closure since the local string is gone by then; the probe and the
        // context are held by reference and must still exist when the deferred call runs. An empty
        // path finds the template's own root, which the "close" probe in kPanel relies on.
        ctx.Defer([&p, &ctx, path] { p.target = ctx.FindByPath(path); });
    }
    if (j.contains("strict")) {
        (void)j.at("strict").get<int>();  // throws on a text
    }
}

// Gives each test its own asset directory and resets the process-wide state that templates touch:
// layer names, asset root, resource cache and world.
class TemplateTest : public ::testing::Test {
protected:
    // The layer name and the Probe reader have to be registered before a test loads a prefab that
    // uses them. Registering Probe again for each test just replaces the entry.
    void SetUp() override {
        const NamedLayer layers[] = {{9, "Guest"}};
        Layers::SetGameLayers(layers);
        ComponentRegistry::Register<Probe>("Probe", &ReadProbe);
        Paths::SetAssetRoot(assets.path());
        Resources::ClearCache();
        World::Get().Reset();
        events.clear();
    }
    // Objects go first, while the cache and layer names they were built from are still in place;
    // then the asset root is unset, so later tests do not look in this directory.
    void TearDown() override {
        World::Get().Reset();
        Resources::ClearCache();
        Paths::SetAssetRoot({});
        Layers::ClearGameLayers();
    }
    // Takes the path without folder prefix or extension: "UI/Popup/Popup_Test" is written to
    // "Prefabs/UI/Popup/Popup_Test.json" and loaded as "Prefabs/UI/Popup/Popup_Test".
    void WritePrefab(const std::string& path, const std::string& json) {
        assets.Write("Prefabs/" + path + ".json", json);
    }

    test::TempDir assets;
};

// Four objects: the root, Body, Btn_Close and Hidden. The root's "name" is there to lose against
// the file name, and the layers are given once as a number and once by name.
const char* kPanel = R"({
  "name": "IgnoredName",
  "tag": "Panel",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -40], "pivot": [0.5, 1],
           "anchoredPosition": [5, 6], "rotation": [0, 0, 90], "scale": [2, 2, 1]},
  "components": [{"type": "Probe", "label": "root", "target": "Body/Btn_Close"}],
  "children": [
    {"name": "Body", "layer": 5, "children": [
      {"name": "Btn_Close", "components": [{"type": "Probe", "label": "close", "target": ""}]},
      {"name": "Hidden", "active": false, "layer": "Guest", "components": [{"type": "Probe", "label": "hidden"}]}
    ]}
  ]
})";

}  // namespace

TEST_F(TemplateTest, CopyIsNamedLikeItsFileAndCarriesEveryField) {
    WritePrefab("UI/Popup/Popup_Test", kPanel);
    const Template* t = Resources::LoadTemplate("Prefabs/UI/Popup/Popup_Test");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "Popup_Test");
    EXPECT_EQ(t->objectCount(), 4);
    // Comparing pointers, not contents, shows that the second load came from the cache.
    EXPECT_EQ(Resources::LoadTemplate("Prefabs/UI/Popup/Popup_Test"), t);  // parsed once

    GameObject* copy = t->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Popup_Test");
    EXPECT_EQ(copy->tag(), "Panel");
    EXPECT_TRUE(copy->activeInHierarchy());
    RectTransform* rect = copy->transform();
    EXPECT_EQ(rect->anchorMin(), Vector2(0, 0));
    EXPECT_EQ(rect->anchorMax(), Vector2(1, 1));
    EXPECT_EQ(rect->sizeDelta(), Vector2(-20, -40));
    EXPECT_EQ(rect->pivot(), Vector2(0.5f, 1));
    EXPECT_EQ(rect->anchoredPosition(), Vector2(5, 6));
    EXPECT_EQ(rect->localEulerAngles(), Vector3(0, 0, 90));
    EXPECT_EQ(rect->localScale(), Vector3(2, 2, 1));

    GameObject* body = copy->Find("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->layer(), 5);
    EXPECT_EQ(body->transform()->sizeDelta(), Vector2(100, 100));  // defaults where the file is silent
    GameObject* hidden = copy->Find("Body/Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->layer(), 9);  // by name

    // Parents wake first, after the whole tree exists and every reference is resolved; the inactive
    // child does not wake.
    EXPECT_EQ(events,
              (std::vector<std::string>{"root.Awake children=1 target=Btn_Close", "root.OnEnable",
                                        "close.Awake children=0 target=Popup_Test", "close.OnEnable"}));
}

// Waking depends on the whole chain of parents, not just on the copy's own active flag, so
// building under an inactive parent must postpone both callbacks.
TEST_F(TemplateTest, InstantiatingUnderAnInactiveParentWakesNothing) {
    WritePrefab("Item", kPanel);
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    GameObject* copy = Resources::LoadTemplate("Prefabs/Item")->Instantiate(parent->transform());
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_TRUE(events.empty());
    parent->SetActive(true);
    // Awake and OnEnable for "root" and for "close" make four. Hidden is inactive by itself, so
    // activating the parent does not wake it.
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(TemplateTest, InactiveRootStaysInactive) {
    WritePrefab("Off", R"({"active": false, "components": [{"type": "Probe", "label": "off"}]})");
    GameObject* copy = Resources::LoadTemplate("Prefabs/Off")->Instantiate();
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(events.empty());
}

// The embedded template has a Text_Alarm child and so does the outer scene, which makes a lookup
// in the wrong scope possible and therefore detectable.
TEST_F(TemplateTest, EmbeddedTemplatesAreExpandedWithOverridesAndTheirOwnReferences) {
    WritePrefab("UI/SubItem/Alarm", R"({
      "rect": {"sizeDelta": [300, 130], "anchoredPosition": [1, 2]},
      "components": [{"type": "Probe", "label": "alarm", "target": "Text_Alarm"}],
      "children": [{"name": "Text_Alarm"}]
    })");
    // Embeds the same file twice, once by its short path and once with the "Prefabs/" prefix. The
    // first use renames it, moves it and adds a child; the second is switched off, so its probe
    // leaves no event.
    WritePrefab("UI/Scene/Scene_Test", R"({
      "children": [
        {"name": "Text_Alarm"},
        {"template": "UI/SubItem/Alarm", "name": "Banner", "active": true,
         "rect": {"anchoredPosition": [0, -50]},
         "children": [{"name": "Extra"}]},
        {"template": "Prefabs/UI/SubItem/Alarm", "active": false}
      ]
    })");
    GameObject* copy = Resources::LoadTemplate("Prefabs/UI/Scene/Scene_Test")->Instantiate();
    ASSERT_NE(copy, nullptr);
    GameObject* banner = copy->Find("Banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->transform()->sizeDelta(), Vector2(300, 130));       // from the embedded root
    EXPECT_EQ(banner->transform()->anchoredPosition(), Vector2(0, -50));  // overridden
    EXPECT_NE(banner->Find("Text_Alarm"), nullptr);
    EXPECT_NE(banner->Find("Extra"), nullptr);
    GameObject* second = copy->Find("Alarm");  // unnamed: keeps the embedded template's name
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->activeSelf());
    // The embedded probe found the Text_Alarm of its own copy, not the outer one.
    EXPECT_EQ(events,
              (std::vector<std::string>{"alarm.Awake children=2 target=Text_Alarm", "alarm.OnEnable"}));
    auto* probe = banner->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    // Both candidates are called Text_Alarm, so the name in the event text cannot tell them apart;
    // only the object's address can.
    EXPECT_EQ(probe->target.Get(), banner->Find("Text_Alarm"));
}

// Each case is a single broken file that must yield no template and exactly one error, with enough
// text in it to find the place.
TEST_F(TemplateTest, FaultyTemplatesAreReportedWithTheFileAndTheObject) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<std::string> expected;  // every piece must appear in the error
    };
    const std::vector<Case> cases = {
        {"malformed JSON", R"({"children": [ {"name": "A"} )", {"Prefabs/Bad.json", "malformed JSON"}},
        {"unknown component",
         R"({"children": [{"name": "Panel", "children": [{"name": "Btn", "components": [{"type": "Buton"}]}]}]})",
         {"Prefabs/Bad.json", "Bad/Panel/Btn", "unknown component type \"Buton\""}},
        {"unknown field",
         R"({"children": [{"name": "A", "childs": []}]})",
         {"Bad/A", "unknown field \"childs\""}},
        {"bad rect", R"({"rect": {"sizeDelta": [1]}})", {"rect.sizeDelta", "2 numbers"}},
        {"unknown layer", R"({"layer": "Guests"})", {"unknown layer \"Guests\""}},
        {"child without a name", R"({"children": [{"active": true}]})", {"needs a \"name\""}},
        {"missing embedded template",
         R"({"children": [{"template": "Nope"}]})",
         {"Prefabs/Bad.json", "cannot embed template \"Nope\"", "no such template"}},
        {"self embedding", R"({"children": [{"template": "Bad"}]})", {"embeds itself"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses the name "Bad", so without this a later load could be answered from an
        // earlier case. The fixed name also lets the self-embedding case refer to itself.
        Resources::ClearCache();
        WritePrefab("Bad", c.json);
        log::Capture capture;
        EXPECT_EQ(Resources::LoadTemplate("Prefabs/Bad"), nullptr);
        // An assertion rather than an expectation, because the next line indexes the first entry.
        ASSERT_EQ(capture.entries().size(), 1u) << capture.Text();
        EXPECT_EQ(capture.entries()[0].level, log::Level::Error);
        for (const std::string& piece : c.expected) {
            EXPECT_TRUE(capture.Contains(piece)) << "missing \"" << piece << "\" in: " << capture.Text();
        }
    }
}

// A file that does not exist gives null without a log entry, whereas a setting its reader cannot
// convert is logged and costs neither the object nor the component.
TEST_F(TemplateTest, MissingTemplateIsSilentAndComponentSettingFaultsKeepTheObject) {
    log::Capture capture;
    EXPECT_EQ(Resources::LoadTemplate("Prefabs/Missing"), nullptr);
    EXPECT_TRUE(capture.entries().empty());

    WritePrefab(
        "Strict",
        R"({"children": [{"name": "A", "components": [{"type": "Probe", "label": "a", "strict": "x"}]}]})");
    GameObject* copy = Resources::LoadTemplate("Prefabs/Strict")->Instantiate();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->Find("A"), nullptr);
    EXPECT_NE(copy->Find("A")->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(capture.Contains("Prefabs/Strict: object \"Strict/A\": settings of Probe cannot be read"));
}

// Stretch sets the anchors to the parent's corners and the size delta to zero instead of the usual
// (100, 100). An explicit size delta next to it still wins, as Inset shows with (-10, -10).
TEST_F(TemplateTest, StretchFillsTheParentUnlessAnchorsAreGiven) {
    WritePrefab("Stretch", R"({"children": [
        {"name": "Full", "rect": {"stretch": true}},
        {"name": "Inset", "rect": {"stretch": true, "sizeDelta": [-10, -10]}}]})");
    GameObject* copy = Resources::LoadTemplate("Prefabs/Stretch")->Instantiate();
    RectTransform* full = copy->Find("Full")->transform();
    EXPECT_EQ(full->anchorMin(), Vector2(0, 0));
    EXPECT_EQ(full->anchorMax(), Vector2(1, 1));
    EXPECT_EQ(full->sizeDelta(), Vector2(0, 0));
    EXPECT_EQ(copy->Find("Inset")->transform()->sizeDelta(), Vector2(-10, -10));
}

// Both types go under one name; the cast succeeds only if the later registration decides what Make
// builds. An unknown name yields null and is not added by asking for it.
TEST(ComponentRegistryTest, RegisteringAgainReplacesTheEntry) {
    struct First : Component {};
    struct Second : Component {};
    ComponentRegistry::Register<First>("Replaced");
    EXPECT_TRUE(ComponentRegistry::Has("Replaced"));
    ComponentRegistry::Register<Second>("Replaced");
    auto made = ComponentRegistry::Make("Replaced");
    EXPECT_NE(dynamic_cast<Second*>(made.get()), nullptr);
    EXPECT_EQ(ComponentRegistry::Make("NeverRegistered"), nullptr);
    EXPECT_FALSE(ComponentRegistry::Has("NeverRegistered"));
}
