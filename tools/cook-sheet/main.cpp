// bungeo-cook-sheet: rasterises the SVGs of one sheet description and packs them into a QOI image
// plus its slice list. Used by the build (cmake/Assets.cmake); see docs/assets.md.
#include <cstdio>
#include <exception>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "tools/cook/CookError.h"
#include "tools/cook/SheetCooker.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s RSVG_CONVERT SHEET.sheet.json OUT.qoi OUT.json\n", argv[0]);
        return 2;
    }
    if (IMG_Init(IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "bungeo-cook-sheet: SDL_image has no PNG support: %s\n", IMG_GetError());
        return 1;
    }
    int rc = 0;
    try {
        cook::CookSheet(argv[2], argv[3], argv[4], cook::SvgRasteriser(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bungeo-cook-sheet: %s\n", e.what());
        rc = 1;
    }
    IMG_Quit();
    SDL_Quit();
    return rc;
}
