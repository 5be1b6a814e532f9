#pragma once

#include <array>

/// The player's reading settings, kept in the preferences: the language ("Language", see
/// Strings.h), the text size ("TextSize", a percentage: 100, 125 or 150) and the high-contrast
/// bake marks ("HighContrast", 0 or 1).
namespace reading {

constexpr std::array<int, 3> kTextSizes = {100, 125, 150};

/// The stored text size, 100 when absent or not one of kTextSizes.
int TextSizePercent();
/// Stores the text size and scales every text at once.
void ChooseTextSize(int percent);

bool HighContrast();
void ChooseHighContrast(bool on);

/// At start-up: the stored language (else the system's) and the stored text size.
void ApplyStored();

}  // namespace reading
