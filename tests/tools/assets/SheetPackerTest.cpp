/*
 * Tests the packer on sizes alone, without images. Valid input is checked by the rules a layout
 * must obey, not by exact positions, so the packing method may change as long as those rules and a
 * minimum density hold. Sizes that cannot be placed must end in a CookError.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tools/cook/CookError.h"
#include "tools/cook/SheetPacker.h"

namespace {

// rects[i] must belong to sizes[i], with width and height unswapped, so the packer may neither
// reorder its result nor rotate a sprite. The gap test works on rectangles grown by pad on each
// side.
void ExpectValidLayout(const std::vector<cook::PackSize>& sizes, const cook::PackLayout& layout, int pad) {
    ASSERT_EQ(layout.rects.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto& r = layout.rects[i];
        EXPECT_EQ(r.w, sizes[i].w);
        EXPECT_EQ(r.h, sizes[i].h);
        EXPECT_GE(r.x - pad, 0);
        EXPECT_GE(r.y - pad, 0);
        EXPECT_LE(r.x + r.w + pad, layout.width);
        EXPECT_LE(r.y + r.h + pad, layout.height);
        for (size_t j = i + 1; j < sizes.size(); ++j) {
            const auto& o = layout.rects[j];
            const bool apart = r.x + r.w + pad <= o.x - pad || o.x + o.w + pad <= r.x - pad ||
                               r.y + r.h + pad <= o.y - pad || o.y + o.h + pad <= r.y - pad;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
}

}  // namespace

TEST(SheetPacker, PlacesEverySpriteApartWithinTheSheet) {
    // The output of mt19937 for a given seed is fixed by the C++ standard, so the 80 sizes are the
    // same on each platform. Taking % 200 keeps that, where a standard distribution could differ
    // between libraries.
    std::mt19937 random(42);
    const std::vector<std::vector<cook::PackSize>> sets = {
        {{1, 1}},
        {{1080, 960}, {64, 64}, {220, 220}, {1080, 204}},
        {{90, 70}, {90, 70}, {90, 70}, {90, 70}, {90, 70}, {90, 70}},
        [&] {
            std::vector<cook::PackSize> sizes;
            for (int i = 0; i < 80; ++i) {
                sizes.push_back({1 + int(random() % 200), 1 + int(random() % 200)});
            }
            return sizes;
        }(),
    };
    for (const auto& sizes : sets) {
        const auto layout = cook::PackSheet(sizes, 2, 4096);
        ExpectValidLayout(sizes, layout, 2);
    }
}

TEST(SheetPacker, KeepsTheSheetReasonablyTight) {
    std::vector<cook::PackSize> sizes(64, {50, 50});
    const auto layout = cook::PackSheet(sizes, 2, 4096);
    // With padding a sprite takes 54 by 54, and 64 of them cover 186624 pixels. A bound of 0.8
    // allows a sheet of just under 233280; 512 by 512 would already be too loose.
    const double used = 64.0 * 54 * 54;
    EXPECT_GT(used / (double(layout.width) * layout.height), 0.8);
}

TEST(SheetPacker, RejectsWhatCannotFit) {
    EXPECT_THROW(cook::PackSheet({{5000, 10}}, 2, 4096), cook::CookError);
    EXPECT_THROW(cook::PackSheet({{0, 10}}, 2, 4096), cook::CookError);
    // One sprite needs 64 with its padding and fits a limit of 100, but two in a row need 128. The
    // limit therefore has to hold for height as well as width, or the five could be stacked.
    EXPECT_THROW(cook::PackSheet(std::vector<cook::PackSize>(5, {60, 60}), 2, 100), cook::CookError);
}
