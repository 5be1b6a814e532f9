/*
 * Finds child objects, converts colours and numbers for display, applies the frame rate and locks
 * buttons. It keeps no state of its own: results go back to the caller, or into the engine's
 * settings, the saved preferences or the button passed in.
 */
#include "game/present/Util.h"

#include <algorithm>
#include <charconv>

#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/NetFormat.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

engine::GameObject* Util::FindChild(engine::GameObject* root, std::string_view name, bool recursive) {
    engine::RectTransform* t = FindChild<engine::RectTransform>(root, name, recursive);
    return t ? t->gameObject() : nullptr;
}

engine::Color Util::hexToColor(std::string_view hex) {
    std::string text(hex);
    for (std::string_view strip : {"0x", "#"}) {
        // The search restarts from the front after each erase, so a marker formed by joining the
        // remaining pieces goes too.
        for (size_t at = text.find(strip); at != std::string::npos; at = text.find(strip)) {
            text.erase(at, strip.size());
        }
    }
    bool faulty = false;
    auto channel = [&](size_t at) -> uint8_t {
        unsigned value = 0;
        if (at + 2 > text.size()) {
            faulty = true;
            return 0;
        }
        auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + 2, value, 16);
        // from_chars stops quietly at the first bad character: "1G" reads as 1 without an error,
        // and only the end check rejects it.
        if (ec != std::errc() || end != text.data() + at + 2) {
            faulty = true;
            return 0;
        }
        return static_cast<uint8_t>(value);
    };
    uint8_t r = channel(0), g = channel(2), b = channel(4);
    // "FFDF9280" gives 255, 223, 146 with alpha 128. Any length other than 8 is opaque, and digits
    // past the sixth are then ignored without a warning.
    uint8_t a = text.size() == 8 ? channel(6) : 255;
    if (faulty) {
        engine::log::Warning("hexToColor: \"" + std::string(hex) + "\" is not a hex colour");
    }
    return engine::Color::FromBytes(r, g, b, a);
}

std::string Util::ChangeColorWord(std::string_view hexCode, std::string_view word) {
    std::string s = "<color=#";
    s += hexCode;
    s += ">";
    s += word;
    s += "</color>";
    return s;
}

std::string Util::GetThousandCommaText(int value) {
    return engine::ThousandsText(value);
}

std::string Util::GetThousandCommaText(int64_t value) {
    return engine::ThousandsText(static_cast<long long>(value));
}

void Util::SetGameFrame(int target) {
    int fps = std::clamp(target, 0, 60);
    engine::Time::SetTargetFrameRate(fps);
    engine::PlayerPrefs::SetInt("FPS", fps);
    engine::PlayerPrefs::Save();
}

void Util::SetTouchable(engine::Button* button, bool touchable) {
    if (!button) {
        return;
    }
    button->SetInteractable(touchable);
    // Only an image on the button's own object is switched; images on its children keep their
    // setting.
    if (auto* image = button->gameObject()->GetComponent<engine::Image>()) {
        image->SetRaycastTarget(touchable);
    }
}
