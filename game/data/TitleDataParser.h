#pragma once

// Reading the title-data formats: comma-separated rows (split at every comma, no quoting, no
// trimming, extra fields ignored) and the three JSON lists. Each function returns an empty string
// on success, otherwise what is wrong (without the key, which the caller adds).

#include <string>
#include <string_view>
#include <vector>

#include "game/data/AttendanceData.h"
#include "game/data/Burn.h"
#include "game/data/CartSkill.h"
#include "game/data/Guest.h"
#include "game/data/PanData.h"
#include "game/data/TitleData.h"
#include "game/data/TitleSkill.h"

namespace TitleDataParser {

std::vector<std::string_view> SplitRow(std::string_view row);

/// Decimal integer, as written: an optional '-' and digits, nothing else.
bool ParseInt(std::string_view text, int& out);
/// Decimal number, as written ("1.5", "-0.25", "3", "1e-3"); finite values only.
bool ParseFloat(std::string_view text, float& out);

std::string ParseTitleSkill(std::string_view row, TitleSkill& out);
std::string ParseCartSkill(std::string_view row, CartSkill& out);
std::string ParseBurn(std::string_view row, Burn& out);
std::string ParseGuest(std::string_view row, Guest& out);
std::string ParseBase(std::string_view text, float& out);

/// A duplicate `index` (or `day`) is an error.
std::string ParseTitleDataList(std::string_view json, std::vector<TitleData>& out);
std::string ParseAttendanceList(std::string_view json, std::vector<AttendanceData>& out);
std::string ParsePanDataList(std::string_view json, std::vector<PanData>& out);

}  // namespace TitleDataParser
