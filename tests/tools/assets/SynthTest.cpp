/*
 * Renders recipes built directly in code, without the JSON loader, and checks the samples by
 * length, loudness and silence in given stretches, not against stored audio. Looping and one-shot
 * versions of the same note show how a tail past the end is treated. The last test requires equal
 * recipes to give identical samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "tools/cook/SoundRecipe.h"
#include "tools/cook/Synth.h"

namespace {

// At 22050 samples a second, 441 Hz has a period of exactly 50 samples, and one second makes 22050
// samples. The pitch is set on the voice; the note's own freq stays 0.
cook::SoundRecipe OneNote(double at, double gate, bool loop) {
    cook::SoundRecipe recipe;
    recipe.rate = 22050;
    recipe.length = 1.0;
    recipe.loop = loop;
    recipe.peak = 0.5;
    cook::Voice voice;
    voice.freq = 441.0;
    voice.release = 0.2;
    recipe.voices.push_back(voice);
    recipe.notes.push_back({0, at, gate, 0.0, 1.0});
    return recipe;
}

// Covers from up to but not including to, and gives 0 for an empty range. The caller keeps to
// within the size of s.
double Peak(const std::vector<float>& s, size_t from, size_t to) {
    double peak = 0.0;
    for (size_t i = from; i < to; ++i) {
        peak = std::max(peak, double(std::abs(s[i])));
    }
    return peak;
}

}  // namespace

TEST(Synth, RendersTheRecipeLengthScaledToItsPeak) {
    const auto samples = cook::RenderSound(OneNote(0.1, 0.3, false));
    ASSERT_EQ(samples.size(), 22050u);
    EXPECT_NEAR(Peak(samples, 0, samples.size()), 0.5, 1e-6);
    EXPECT_EQ(Peak(samples, 0, 2205), 0.0);                       // silent before the note
    // The note ends at 0.1 + 0.3 = 0.4 s and its release of 0.2 s at 0.6, so silence is expected
    // from 0.65 on.
    EXPECT_LT(Peak(samples, size_t(0.65 * 22050), 22050), 1e-3);  // and after its release
}

TEST(Synth, LoopingSoundsWrapTheirTailsToTheStart) {
    // A note held across the end: in a loop its tail must sound at the start, otherwise the seam
    // clicks; a one-shot sound simply ends.
    const auto looped = cook::RenderSound(OneNote(0.9, 0.2, true));
    const auto oneShot = cook::RenderSound(OneNote(0.9, 0.2, false));
    // The note is held until 1.1 s, so the first 0.1 s of the loop, 2205 samples, still falls
    // within its gate.
    EXPECT_GT(Peak(looped, 0, 2205), 0.1);
    EXPECT_EQ(Peak(oneShot, 0, 2205), 0.0);
    // For a sine of peak 0.5 and 50 samples a period, neighbouring samples differ by at most about
    // 0.063, so 0.1 tells a smooth seam from a jump.
    EXPECT_LT(std::abs(looped.back() - looped.front()), 0.1);
    const double mean = std::accumulate(looped.begin(), looped.end(), 0.0) / double(looped.size());
    EXPECT_NEAR(mean, 0.0, 1e-6);
}

TEST(Synth, IsDeterministic) {
    auto recipe = OneNote(0.0, 0.5, false);
    recipe.voices[0].wave = cook::Wave::Noise;
    EXPECT_EQ(cook::RenderSound(recipe), cook::RenderSound(recipe));
    auto reseeded = recipe;
    // The seed must reach the noise: a renderer that ignored it would pass the check above but
    // fail here.
    reseeded.seed = 99;
    EXPECT_NE(cook::RenderSound(recipe), cook::RenderSound(reseeded));
}
