#pragma once

#include <filesystem>

#include "tools/cook/SvgRasteriser.h"

namespace cook {

// Free pixels around every sprite on a sheet, filled by extruding the sprite's edge so that linear
// filtering at a sprite's border never samples its neighbour.
inline constexpr int kSheetPadding = 2;
inline constexpr int kMaxSheetSide = 4096;

// Cooks `<path>.sheet.json` into `<out>.qoi` (the packed image, see QoiWriter.h) and `<out>.json`
// (the slice list in source order).
// Both files are written next to their final names and renamed at the end, so a failed cook leaves
// the previous result in place. Throws CookError.
void CookSheet(const std::filesystem::path& sheetFile, const std::filesystem::path& outImage,
               const std::filesystem::path& outJson, const SvgRasteriser& rasteriser);

}  // namespace cook
