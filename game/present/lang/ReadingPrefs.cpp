/*
 * Reads and writes the player's reading preferences, checking a text size against kTextSizes both
 * when it is loaded and when it is chosen, and passing it to the engine as a factor.
 */
#include "game/present/lang/ReadingPrefs.h"

#include <algorithm>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/TextMeasurer.h"
#include "game/present/lang/Strings.h"

namespace reading {

int TextSizePercent() {
    const int stored = engine::PlayerPrefs::GetInt("TextSize", 100);
    // A stored 110 is not in the list and reads as 100, so start-up scales by 1, 1.25 or 1.5.
    return std::find(kTextSizes.begin(), kTextSizes.end(), stored) != kTextSizes.end() ? stored : 100;
}

void ChooseTextSize(int percent) {
    if (std::find(kTextSizes.begin(), kTextSizes.end(), percent) == kTextSizes.end()) {
        return;
    }
    engine::PlayerPrefs::SetInt("TextSize", percent);
    engine::PlayerPrefs::Save();
    engine::SetTextScale(static_cast<float>(percent) / 100.f);
}

bool HighContrast() {
    return engine::PlayerPrefs::GetInt("HighContrast", 0) != 0;
}

void ChooseHighContrast(bool on) {
    engine::PlayerPrefs::SetInt("HighContrast", on ? 1 : 0);
    engine::PlayerPrefs::Save();
}

void ApplyStored() {
    strings::SetLanguage(strings::PreferredLanguage());
    engine::SetTextScale(static_cast<float>(TextSizePercent()) / 100.f);
}

}  // namespace reading
