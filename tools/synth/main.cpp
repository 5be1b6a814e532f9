// bungeo-synth: renders one sound recipe (`<Name>.sound.json`) to a 16-bit mono WAV. Used by the
// build (cmake/Assets.cmake); the recipe format is in docs/assets.md.
#include <cstdio>
#include <exception>

#include "tools/cook/CookError.h"
#include "tools/cook/SoundRecipe.h"
#include "tools/cook/Synth.h"
#include "tools/cook/WavFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RECIPE.sound.json OUT.wav\n", argv[0]);
        return 2;
    }
    try {
        const cook::SoundRecipe recipe = cook::SoundRecipe::Load(argv[1]);
        cook::WavFile::WriteMono(argv[2], cook::RenderSound(recipe), recipe.rate);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bungeo-synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
