#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/files/Paths.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Template.h"
#include "tests/support/Harness.h"

namespace fs = std::filesystem;

// Every template the game ships must parse, with every component type registered: a typo in a
// file would otherwise only show when a player reaches that screen.
TEST(AssetTemplatesTest, EveryShippedTemplateLoads) {
    test::Harness h;
    fs::path prefabs = engine::Paths::SourceAssetRoot() / "Prefabs";
    ASSERT_TRUE(fs::is_directory(prefabs)) << prefabs;
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(prefabs)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") {
            continue;
        }
        std::string path =
            "Prefabs/" + fs::relative(entry.path(), prefabs).replace_extension().generic_string();
        SCOPED_TRACE(path);
        h.log().Clear();
        EXPECT_NE(engine::Resources::LoadTemplate(path), nullptr) << h.log().Text();
        ++count;
    }
    EXPECT_GT(count, 0);
}
