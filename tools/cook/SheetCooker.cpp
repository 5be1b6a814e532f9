/*
 * Turns a sheet description into a packed image and a slice list. CookSheet loads the description,
 * rasterises and checks each sprite, has PackSheet choose the positions, then copies the pixels
 * over and writes both results. The images, sizes, layout rectangles and source sprites are
 * parallel lists matched by index, so their order must stay the same throughout. Output goes to
 * temporary files, which are renamed only after both have been written.
 */
#include "tools/cook/SheetCooker.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include <SDL2/SDL_image.h>
#include <nlohmann/json.hpp>

#include "tools/cook/CookError.h"
#include "tools/cook/QoiWriter.h"
#include "tools/cook/SheetPacker.h"
#include "tools/cook/SheetSource.h"

namespace cook {

namespace {

// Assumes 4 bytes per pixel and does no bounds check. The pitch is the surface's own, so sprite
// and sheet may differ in it.
uint8_t* PixelAt(SDL_Surface* s, int x, int y) {
    return static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

// Gives fully transparent pixels the colour of their visible neighbours (alpha stays 0), so that
// scaling with linear filtering does not pull a dark fringe in from the transparent black around
// a shape.
void BleedColourIntoTransparency(SDL_Surface* s) {
    const int w = s->w;
    const int h = s->h;
    // Marks the pixels whose colour can be used as a source: at first those with any alpha, later
    // also those filled by an earlier pass.
    std::vector<uint8_t> known(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            known[static_cast<size_t>(y) * w + x] = PixelAt(s, x, y)[3] > 0 ? 1 : 0;
        }
    }
    // Each pass carries colour one pixel further, diagonals included, so a pixel three steps from
    // the shape is filled in the third pass. Pixels more than four steps away keep their colour.
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<std::pair<int, int>> filled;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (known[static_cast<size_t>(y) * w + x]) {
                    continue;
                }
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h ||
                            !known[static_cast<size_t>(ny) * w + nx]) {
                            continue;
                        }
                        const uint8_t* p = PixelAt(s, nx, ny);
                        r += p[0];
                        g += p[1];
                        b += p[2];
                        ++n;
                    }
                }
                if (n > 0) {
                    uint8_t* p = PixelAt(s, x, y);
                    p[0] = static_cast<uint8_t>(r / n);
                    p[1] = static_cast<uint8_t>(g / n);
                    p[2] = static_cast<uint8_t>(b / n);
                    filled.emplace_back(x, y);
                }
            }
        }
        // Nothing is left within reach. A sprite that is wholly transparent stops here in its
        // first pass.
        if (filled.empty()) {
            break;
        }
        // Marked only after the whole scan. Otherwise a pixel filled in this pass would feed its
        // right and lower neighbours at once, and colour would smear in scan order.
        for (const auto& [x, y] : filled) {
            known[static_cast<size_t>(y) * w + x] = 1;
        }
    }
}

// Needs pad free pixels around r on the sheet, which PackSheet leaves when given the same padding.
// Each row is copied and its end pixels are repeated outwards.
void CopyWithExtrusion(SDL_Surface* sprite, SDL_Surface* sheet, const PackRect& r, int pad) {
    for (int y = 0; y < r.h; ++y) {
        std::memcpy(PixelAt(sheet, r.x, r.y + y), PixelAt(sprite, 0, y), static_cast<size_t>(r.w) * 4);
        for (int i = 1; i <= pad; ++i) {
            std::memcpy(PixelAt(sheet, r.x - i, r.y + y), PixelAt(sprite, 0, y), 4);
            std::memcpy(PixelAt(sheet, r.x + r.w - 1 + i, r.y + y), PixelAt(sprite, r.w - 1, y), 4);
        }
    }
    // The rows above and below are copied from the sheet, not the sprite, after the sides have
    // been filled, so the corners are covered too. A sprite 10 wide with pad 2 copies 14 pixels,
    // or 56 bytes, per row.
    const size_t rowBytes = static_cast<size_t>(r.w + 2 * pad) * 4;
    for (int i = 1; i <= pad; ++i) {
        std::memcpy(PixelAt(sheet, r.x - pad, r.y - i), PixelAt(sheet, r.x - pad, r.y), rowBytes);
        std::memcpy(PixelAt(sheet, r.x - pad, r.y + r.h - 1 + i), PixelAt(sheet, r.x - pad, r.y + r.h - 1),
                    rowBytes);
    }
}

std::filesystem::path TempNextTo(const std::filesystem::path& file) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    return tmp;
}

void Commit(const std::filesystem::path& tmp, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw CookError(file.string() + ": cannot write: " + ec.message());
    }
}

}  // namespace

void CookSheet(const std::filesystem::path& sheetFile, const std::filesystem::path& outImage,
               const std::filesystem::path& outJson, const SvgRasteriser& rasteriser) {
    const SheetSource source = SheetSource::Load(sheetFile);

    std::vector<Surface> images;
    std::vector<PackSize> sizes;
    for (const auto& sprite : source.Sprites()) {
        Surface image;
        try {
            image = rasteriser.Rasterise(sprite.svg);
        } catch (const CookError& e) {
            throw CookError(sheetFile.string() + ": sprite \"" + sprite.name + "\": " + e.what());
        }
        const auto& b = sprite.border;
        // The border is ordered left, bottom, right, top, so 0 and 2 share the width and 1 and 3
        // the height. This can only be checked now that the size is known. Borders that use up the
        // size exactly are accepted.
        if (b[0] + b[2] > image->w || b[1] + b[3] > image->h) {
            throw CookError(sheetFile.string() + ": sprite \"" + sprite.name +
                            "\": border exceeds its size " + std::to_string(image->w) + "x" +
                            std::to_string(image->h));
        }
        BleedColourIntoTransparency(image.get());
        sizes.push_back({image->w, image->h});
        images.push_back(std::move(image));
    }

    const PackLayout layout = PackSheet(sizes, kSheetPadding, kMaxSheetSide);
    Surface sheet = MakeRgbaSurface(layout.width, layout.height);
    // Areas that no sprite or extruded edge covers stay transparent black.
    std::memset(sheet->pixels, 0, static_cast<size_t>(sheet->pitch) * sheet->h);
    for (size_t i = 0; i < images.size(); ++i) {
        CopyWithExtrusion(images[i].get(), sheet.get(), layout.rects[i], kSheetPadding);
    }

    std::filesystem::create_directories(outImage.parent_path());
    std::filesystem::create_directories(outJson.parent_path());

    const auto imageTmp = TempNextTo(outImage);
    {
        // The inner block closes the stream before Commit renames the file.
        const std::vector<uint8_t> qoi = EncodeQoi(sheet.get());
        std::ofstream out(imageTmp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(qoi.data()), static_cast<std::streamsize>(qoi.size()));
        if (!out) {
            throw CookError(outImage.string() + ": cannot write the image");
        }
    }

    // The ordered variant keeps the keys as written here, where plain nlohmann::json would sort
    // them by name.
    nlohmann::ordered_json slices = nlohmann::ordered_json::array();
    for (size_t i = 0; i < images.size(); ++i) {
        const auto& sprite = source.Sprites()[i];
        const auto& r = layout.rects[i];
        slices.push_back({{"name", sprite.name},
                          {"x", r.x},
                          {"y", r.y},
                          {"w", r.w},
                          {"h", r.h},
                          {"pivot", sprite.pivot},
                          {"border", sprite.border}});
    }
    // Only the file name is stored, so a reader that looks beside the slice list, as the contact
    // sheet does, needs both outputs in one folder.
    const nlohmann::ordered_json doc = {{"image", outImage.filename().string()},
                                        {"width", layout.width},
                                        {"height", layout.height},
                                        {"sprites", slices}};
    const auto jsonTmp = TempNextTo(outJson);
    {
        std::ofstream out(jsonTmp);
        out << doc.dump(1) << '\n';
        if (!out) {
            throw CookError(outJson.string() + ": cannot write slice list");
        }
    }
    Commit(imageTmp, outImage);
    Commit(jsonTmp, outJson);
}

}  // namespace cook
