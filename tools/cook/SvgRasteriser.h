#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <SDL2/SDL.h>

namespace cook {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Turns an SVG into an RGBA32 surface at the SVG's own pixel size by running rsvg-convert (no shell
// is involved, so file names are passed through untouched).
class SvgRasteriser {
public:
    explicit SvgRasteriser(std::string rsvgConvert) : program(std::move(rsvgConvert)) {}

    Surface Rasterise(const std::filesystem::path& svg) const;

private:
    std::string program;
};

// A blank RGBA32 surface; throws CookError when SDL cannot allocate it.
Surface MakeRgbaSurface(int w, int h);

}  // namespace cook
