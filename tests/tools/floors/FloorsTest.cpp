/*
 * Exercises the include rules from parsing up to the finished report. A small floors text is
 * parsed into a plan, which the tests then use to judge single include pairs and to scan throwaway
 * source trees written to disk. Scan results are compared as formatted lines, so file, line
 * number, include and wording are checked together. Further tests feed the parser broken texts and
 * give the std::function search short snippets with the line numbers it should return.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/floors/Floors.h"

namespace {

// Position gives the floor number, counted from 0: data 0, state 1, cooking and stand together on
// 2, views 3, views/hud 4. The other layers have no lines here, so for them just the order between
// layers applies.
constexpr const char* kFloors = R"(# Floors, bottom to top.
game: data
game: state
game: cooking stand   # siblings
game: views
game: views/hud
)";

// EXPECT_TRUE is used because gtest's fatal assertions need a function returning void. If parsing
// fails, the caller gets an empty plan and the parser's message is in the test output.
floors::Plan Plan() {
    floors::ParseError error;
    std::optional<floors::Plan> plan = floors::Parse(kFloors, &error);
    EXPECT_TRUE(plan) << error.line << ": " << error.message;
    return plan.value_or(floors::Plan{});
}

std::vector<std::string> Described(const std::vector<floors::Violation>& found) {
    std::vector<std::string> out;
    for (const floors::Violation& v : found) {
        out.push_back(floors::Describe(v));
    }
    return out;
}

}  // namespace

// Check answers with an empty string when an include is allowed, so each row compares emptiness
// with its flag.
TEST(Floors, EachIncludeIsJudgedByTheFloorsOfBothEnds) {
    const floors::Plan plan = Plan();
    struct Case {
        const char* file;
        const char* include;
        bool allowed;
    };
    // Traced through the plan: Pan.cpp is on floor 2 and GameManager.h on 1, so 1 < 2 passes,
    // while the reverse reaches up and fails. The grill path is not listed and falls back to
    // game/cooking. Popup.cpp on floor 3 may not include Roof.h on floor 4, although the folder of
    // the second lies inside that of the first.
    const Case cases[] = {
        {"game/cooking/Pan.cpp", "game/cooking/Pan.h", true},         // own folder
        {"game/cooking/Pan.cpp", "game/state/GameManager.h", true},   // a lower floor
        {"game/cooking/Pan.cpp", "game/data/Burn.h", true},           // two floors down
        {"game/cooking/grill/Fire.cpp", "game/cooking/Pan.h", true},  // unlisted sub-folder
        {"game/views/hud/Roof.cpp", "game/views/Popup.h", true},      // listed sub-folder, above
        {"game/cooking/Pan.cpp", "game/stand/Cart.h", false},         // sibling
        {"game/state/GameManager.h", "game/cooking/Pan.h", false},    // reaches up
        {"game/data/Burn.h", "game/views/hud/Roof.h", false},         // reaches up
        {"game/views/Popup.cpp", "game/views/hud/Roof.h", false},     // up into a listed sub-folder
        {"game/state/GameManager.h", "game/tools/Helper.h", false},   // on no floor
        {"game/state/GameManager.h", "engine/core/Object.h", true},   // a lower layer
        {"game/state/GameManager.h", "service/api/Service.h", true},
        {"game/state/GameManager.h", "app/game/Main.h", false},
        {"engine/core/Object.cpp", "game/state/GameManager.h", false},
        {"engine/core/Object.cpp", "engine/render/Sprite.h", true},  // layer without lines
        {"service/api/Service.cpp", "engine/core/Object.h", false},
        {"service/api/Service.cpp", "game/data/Burn.h", false},
        {"game/cooking/Pan.cpp", "nlohmann/json.hpp", true},  // outside the layers
    };
    for (const Case& c : cases) {
        EXPECT_EQ(floors::Check(plan, c.file, c.include).empty(), c.allowed) << c.file << " -> " << c.include;
    }
}

TEST(Floors, ScanPassesASoundTreeAndNamesEachWrongIncludeWithItsLine) {
    const floors::Plan plan = Plan();
    // Some included paths, such as game/views/A.h, are not written to the tree. Scan judges the
    // path text and does not open the included file, so that is no violation.
    test::TempDir sound;
    sound.Write("game/data/Burn.h", "#pragma once\n");
    sound.Write("game/state/GameManager.h", "#pragma once\n#include \"game/data/Burn.h\"\n");
    sound.Write("game/cooking/Pan.cpp", "#include \"game/state/GameManager.h\"\n#include <vector>\n");
    sound.Write("game/views/hud/Roof.cpp", "#include \"game/cooking/Pan.h\"\n#include \"game/views/A.h\"\n");
    sound.Write("engine/core/Object.h", "#pragma once\n#include \"engine/core/Other.h\"\n");
    sound.Write("service/api/Service.h", "#pragma once\n");
    EXPECT_TRUE(floors::Scan(plan, sound.path()).empty());

    test::TempDir wrong;
    wrong.Write("game/data/Burn.h", "#pragma once\n");
    wrong.Write("game/state/GameManager.h",
                "#pragma once\n#include \"game/data/Burn.h\"\n  #  include \"game/cooking/BurnManager.h\"\n");
    wrong.Write("game/cooking/Pan.cpp", "// a comment\n#include \"game/stand/Cart.h\"\n");
    wrong.Write("game/stray/Lost.h", "#pragma once\n");
    wrong.Write("engine/core/Object.h", "#pragma once\n\n#include \"game/state/GameManager.h\"\n");
    wrong.Write("service/api/Service.h", "#include \"engine/core/Object.h\"\n");
    wrong.Write("game/notes.txt", "#include \"game/views/hud/Roof.h\"\n");  // not a source
    // The order matters, since the vectors are compared element by element: Scan sorts by path, so
    // engine comes before game, and game/state before game/stray.
    const std::vector<std::string> expected = {
        "engine/core/Object.h:3: include \"game/state/GameManager.h\": engine/ may not include game/",
        "game/cooking/Pan.cpp:2: include \"game/stand/Cart.h\": game/cooking and game/stand are siblings on "
        "one floor",
        "game/state/GameManager.h:3: include \"game/cooking/BurnManager.h\": game/state reaches up to "
        "game/cooking, a higher floor",
        "game/stray/Lost.h:1: the file lies on no floor of game",
        "service/api/Service.h:1: include \"engine/core/Object.h\": service/ may not include engine/",
    };
    EXPECT_EQ(Described(floors::Scan(plan, wrong.path())), expected);
}

TEST(Floors, AFloorsFileThatCannotBeReadSaysWhichLine) {
    const std::pair<const char*, int> bad[] = {
        {"game: data\ngame data\n", 2},         // no colon
        {"game: data\ngame:\n", 2},             // no folders
        {"game: data\ngame: state data\n", 2},  // listed twice
        {"# fine\n\nplatform: core\n", 3},      // unknown layer
    };
    for (const auto& [text, line] : bad) {
        floors::ParseError error;
        EXPECT_FALSE(floors::Parse(text, &error)) << text;
        EXPECT_EQ(error.line, line) << text;
    }
    // The engine line is commented out, so it must not create a layer: the map holds game alone.
    // ASSERT_TRUE stops the test before an empty optional is dereferenced.
    const std::optional<floors::Plan> plan = floors::Parse("game: data\n# engine: core\n");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->layers.size(), 1u);
}

// The expected numbers are the 1-based lines on which a declaration starts; an empty list means
// nothing may be reported.
TEST(Floors, AFunctionVariableThatAnyCallerReachesIsALinkTable) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<int> lines;
    };
    // The rejected snippets fail for different reasons: an instance member lacks static, an alias
    // starts with using, a function has a parenthesis after its name, and locals sit inside a
    // block. The lambda body counts as a block too, even at namespace scope.
    const std::vector<Case> cases = {
        {"static inline member", "struct Links {\n    static inline std::function<void()> a;\n};\n", {2}},
        {"static member, defined elsewhere",
         "class C {\npublic:\n    static std::function<int(int)> f;\n};\n",
         {3}},
        {"inline static, braced", "struct S {\n  inline static std::function<void()> g{};\n};\n", {2}},
        {"namespace scope", "namespace n {\nstd::function<void(int)> hook;\n}\n", {2}},
        {"global with an initialiser", "inline std::function<void()> hook = [] {};\n", {1}},
        {"nested class in a namespace",
         "namespace a {\nstruct O {\n struct I {\n  static inline std::function<void()> x;\n };\n};\n}\n",
         {4}},
        {"instance member", "struct S {\n    std::function<void()> onDone;\n};\n", {}},
        {"alias", "struct S {\n    using Then = std::function<void(bool)>;\n};\n", {}},
        {"function returning one", "struct S {\n    static std::function<void()> Make(int a);\n};\n", {}},
        {"parameter", "void Run(std::function<void()> action);\n", {}},
        {"function-local static", "void F() {\n    static std::function<void()> once;\n}\n", {}},
        {"inside a lambda at namespace scope",
         "auto f = [] {\n    static std::function<void()> g;\n};\n",
         {}},
        {"comments and strings",
         "// static inline std::function<void()> a;\n/* static std::function<void()> b; */\n"
         "const char* s = \"static inline std::function<void()> c;\";\n",
         {}},
        {"a static member of another type",
         "struct S {\n    static inline std::vector<int> plain;\n};\n",
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(floors::FunctionTables(c.text), c.lines) << c.name;
    }
}

// The same text goes into both layers, so the single expected line shows that the layer decides,
// not the content. These violations carry no include, hence no include part in the text.
TEST(Floors, ScanNamesALinkTableInTheGameOnly) {
    test::TempDir root;
    const std::string table = "struct L {\n    static inline std::function<void()> call;\n};\n";
    root.Write("game/state/Links.h", table);
    root.Write("engine/core/Hooks.h", table);
    const floors::Plan plan = Plan();
    EXPECT_EQ(
        Described(floors::Scan(plan, root.path())),
        (std::vector<std::string>{"game/state/Links.h:2: a std::function link table at namespace or class "
                                  "scope; call upward through an interface the root binds"}));
}
