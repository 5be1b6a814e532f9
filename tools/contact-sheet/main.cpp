// bungeo-contact-sheet: draws every sprite of the given cooked sheets, in sheet order and labelled
// "index:name", onto one PNG, so that art and its order can be checked at a glance.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <nlohmann/json.hpp>

#include "tools/cook/CookError.h"
#include "tools/cook/SvgRasteriser.h"

namespace {

// Only the width is fixed. main derives the height from the rows it lays out, and cells wrap at
// this width less the right margin.
constexpr int kCanvasWidth = 2200;
constexpr int kMargin = 24;
constexpr int kCellMax = 300;  // sprites larger than this are shown scaled down
constexpr int kLabelHeight = 26;

// Throws instead of returning null, so callers can blit the result without checking it.
cook::Surface RenderText(TTF_Font* font, const std::string& text, SDL_Color colour) {
    cook::Surface s(TTF_RenderUTF8_Blended(font, text.c_str(), colour));
    if (!s) {
        throw cook::CookError(std::string("cannot render text: ") + TTF_GetError());
    }
    return s;
}

// Tiles are counted from the corner of r, not of the canvas, so the pattern starts with a dark
// tile wherever the rectangle lies. Tiles at the right and bottom are cut to stay inside r: a
// width of 40 gives tiles of 16, 16 and 8.
void FillChecker(SDL_Surface* canvas, SDL_Rect r) {
    for (int y = r.y; y < r.y + r.h; y += 16) {
        for (int x = r.x; x < r.x + r.w; x += 16) {
            const bool dark = ((x - r.x) / 16 + (y - r.y) / 16) % 2 == 0;
            SDL_Rect cell{x, y, std::min(16, r.x + r.w - x), std::min(16, r.y + r.h - y)};
            SDL_FillRect(canvas, &cell,
                         dark ? SDL_MapRGBA(canvas->format, 0x55, 0x58, 0x6a, 0xff)
                              : SDL_MapRGBA(canvas->format, 0x74, 0x77, 0x8a, 0xff));
        }
    }
}

struct Cell {
    // Borrowed from the Section that holds the cell, whose surface must outlive it.
    SDL_Surface* sheet;
    SDL_Rect source;
    std::string label;
    int border[4];   // left, bottom, right, top
    bool stretched;  // drawn again as a nine-slice at a larger size
};

bool HasBorder(const Cell& c) {
    return c.border[0] || c.border[1] || c.border[2] || c.border[3];
}

// Draws a nine-slice sprite into dest: corners at their own size, edges and centre stretched.
void BlitNineSlice(const Cell& c, SDL_Surface* canvas, const SDL_Rect& dest) {
    const int l = c.border[0], b = c.border[1], r = c.border[2], t = c.border[3];
    const SDL_Rect& s = c.source;
    // Each array holds the four cut positions along one axis. A source at x 10, 30 wide, with left
    // and right borders of 8, is cut at 10, 18, 32 and 40. Since y grows downwards, the top border
    // comes first here although it is stored last.
    const int sx[4] = {s.x, s.x + l, s.x + s.w - r, s.x + s.w};
    const int sy[4] = {s.y, s.y + t, s.y + s.h - b, s.y + s.h};
    const int dx[4] = {dest.x, dest.x + l, dest.x + dest.w - r, dest.x + dest.w};
    const int dy[4] = {dest.y, dest.y + t, dest.y + dest.h - b, dest.y + dest.h};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            SDL_Rect from{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            SDL_Rect to{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            // A side without a border yields pieces of zero width or height, which have nothing to
            // draw.
            if (from.w > 0 && from.h > 0 && to.w > 0 && to.h > 0) {
                SDL_BlitScaled(c.sheet, &from, canvas, &to);
            }
        }
    }
}

struct Section {
    std::string title;
    cook::Surface sheet;
    std::vector<Cell> cells;
};

// Shrinks but never enlarges, keeping the proportions. A 600x150 sprite gets scale 0.5 and becomes
// 300x75. For 1200x2 the height would truncate to 0, so it is raised to 1. The position stays 0,0
// until the layout pass sets it.
SDL_Rect Fit(const SDL_Rect& source) {
    const double scale = std::min(1.0, double(kCellMax) / std::max(source.w, source.h));
    return {0, 0, std::max(1, int(source.w * scale)), std::max(1, int(source.h * scale))};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT.png FONT.ttf SHEET.json...\n", argv[0]);
        return 2;
    }
    try {
        if (TTF_Init() != 0) {
            throw cook::CookError(std::string("SDL_ttf: ") + TTF_GetError());
        }
        TTF_Font* font = TTF_OpenFont(argv[2], 20);
        TTF_Font* titleFont = TTF_OpenFont(argv[2], 30);
        if (!font || !titleFont) {
            throw cook::CookError(std::string(argv[2]) + ": cannot open font: " + TTF_GetError());
        }

        std::vector<Section> sections;
        for (int i = 3; i < argc; ++i) {
            const std::filesystem::path file = argv[i];
            std::ifstream in(file);
            const nlohmann::json doc = nlohmann::json::parse(in);
            Section section;
            section.title = file.string();
            // Keeps what follows the last "/assets/", which is 8 characters long:
            // "/work/assets/ui/menu.json" becomes "ui/menu.json". A path without that part is
            // shown whole.
            if (auto at = section.title.rfind("/assets/"); at != std::string::npos) {
                section.title = section.title.substr(at + 8);
            }
            // The slice list names its image without a folder, so the name is resolved against the
            // folder of the JSON file rather than the working directory.
            section.sheet.reset(IMG_Load((file.parent_path() / doc.at("image").get<std::string>()).c_str()));
            if (!section.sheet) {
                throw cook::CookError(file.string() + ": cannot load its image: " + IMG_GetError());
            }
            // Counts sprites, not cells: the stretched copies added below do not advance it, so a
            // label's number is the sprite's position in the slice list.
            int index = 0;
            for (const auto& s : doc.at("sprites")) {
                section.cells.push_back(
                    {section.sheet.get(),
                     {s.at("x").get<int>(), s.at("y").get<int>(), s.at("w").get<int>(), s.at("h").get<int>()},
                     std::to_string(index++) + ":" + s.at("name").get<std::string>() + " " +
                         std::to_string(s.at("w").get<int>()) + "x" + std::to_string(s.at("h").get<int>()),
                     {s.at("border")[0].get<int>(), s.at("border")[1].get<int>(),
                      s.at("border")[2].get<int>(), s.at("border")[3].get<int>()},
                     false});
                if (HasBorder(section.cells.back())) {
                    // A copy, because push_back may reallocate the vector and would invalidate a
                    // reference to its last element.
                    Cell stretched = section.cells.back();
                    stretched.label = "  stretched";
                    stretched.stretched = true;
                    section.cells.push_back(stretched);
                }
            }
            sections.push_back(std::move(section));
        }

        // First pass lays out, second draws, so the canvas is allocated at its final height.
        struct Placed {
            // Points into sections, which must therefore not be changed once the layout has begun.
            const Cell* cell;
            SDL_Rect dest;
            int labelY;
        };
        std::vector<std::pair<std::string, int>> titles;
        std::vector<Placed> placed;
        int y = kMargin;
        for (const auto& section : sections) {
            titles.emplace_back(section.title, y);
            y += 40;
            int x = kMargin;
            int rowHeight = 0;
            size_t rowStart = placed.size();
            // Labels can only be placed once the tallest sprite of the row is known, so they are
            // filled in here. With y at 64 and sprites 50 and 80 high, the labels of both go to 64
            // + 80 + 2 = 146, and the next row starts at 64 + 80 + 26 + 16 = 186.
            auto closeRow = [&] {
                for (size_t i = rowStart; i < placed.size(); ++i) {
                    placed[i].labelY = y + rowHeight + 2;
                }
                y += rowHeight + kLabelHeight + 16;
                x = kMargin;
                rowHeight = 0;
                rowStart = placed.size();
            };
            for (const auto& cell : section.cells) {
                SDL_Rect dest = Fit(cell.source);
                if (cell.stretched) {
                    // Replaces the fitted size, so kCellMax does not apply. The minimum leaves at
                    // least 40x30 pixels between the borders: a 32x32 sprite with borders of 12 is
                    // drawn at 64x54, as 12 + 12 + 30 exceeds 48.
                    dest.w = std::max(cell.source.w * 2, cell.border[0] + cell.border[2] + 40);
                    dest.h = std::max(cell.source.h * 3 / 2, cell.border[1] + cell.border[3] + 30);
                }
                int labelWidth = 0;
                TTF_SizeUTF8(font, cell.label.c_str(), &labelWidth, nullptr);
                const int cellWidth = std::max(dest.w, labelWidth);
                // The second test keeps a cell that is too wide for the canvas from closing a row
                // that is still empty.
                if (x + cellWidth > kCanvasWidth - kMargin && x > kMargin) {
                    closeRow();
                }
                dest.x = x;
                dest.y = y;
                placed.push_back({&cell, dest, 0});
                rowHeight = std::max(rowHeight, dest.h);
                x += cellWidth + 16;
            }
            // The last row has not been closed by a wrap, so its labels still lack their position.
            closeRow();
            y += 16;
        }

        cook::Surface canvas = cook::MakeRgbaSurface(kCanvasWidth, y);
        SDL_FillRect(canvas.get(), nullptr, SDL_MapRGBA(canvas->format, 0x2b, 0x2d, 0x3b, 0xff));
        for (const auto& [title, ty] : titles) {
            cook::Surface text = RenderText(titleFont, title, {0xff, 0xdf, 0x92, 0xff});
            SDL_Rect at{kMargin, ty, 0, 0};
            SDL_BlitSurface(text.get(), nullptr, canvas.get(), &at);
        }
        for (const auto& p : placed) {
            FillChecker(canvas.get(), p.dest);
            SDL_SetSurfaceBlendMode(p.cell->sheet, SDL_BLENDMODE_BLEND);
            // Copies, because SDL_BlitScaled writes the clipped rectangle back into its
            // destination, and the label below still needs the planned position.
            SDL_Rect source = p.cell->source;
            SDL_Rect dest = p.dest;
            if (p.cell->stretched) {
                BlitNineSlice(*p.cell, canvas.get(), dest);
            } else {
                SDL_BlitScaled(p.cell->sheet, &source, canvas.get(), &dest);
            }
            cook::Surface text = RenderText(font, p.cell->label, {0xff, 0xf4, 0xdc, 0xff});
            SDL_Rect at{p.dest.x, p.labelY, 0, 0};
            SDL_BlitSurface(text.get(), nullptr, canvas.get(), &at);
        }
        if (IMG_SavePNG(canvas.get(), argv[1]) != 0) {
            throw cook::CookError(std::string(argv[1]) + ": cannot write: " + IMG_GetError());
        }
        TTF_CloseFont(font);
        TTF_CloseFont(titleFont);
        TTF_Quit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bungeo-contact-sheet: %s\n", e.what());
        return 1;
    }
    return 0;
}
