/*
 * Fills Camera and AudioSource components from JSON settings. RegisterRenderComponents hands each
 * type's reader to ComponentRegistry under the name used in the JSON. A reader looks only at the
 * keys that are present, has Check test the value's type, and calls the setter if it passes, so an
 * absent or mistyped key leaves that property as it was.
 */
#include "engine/render/RenderComponents.h"

#include <nlohmann/json.hpp>

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/RichText.h"

namespace engine {

namespace {

using nlohmann::json;

/// Logs a setting of the wrong type once, naming the component and object, and keeps the default.
bool Check(const json& j, const char* key, bool ok, const char* type, const Component& c) {
    // The key has to be present here, because j.at(key) throws when it is missing; callers test
    // contains first.
    if (!ok) {
        log::Error(std::string(type) + "." + key + " of \"" + c.name() +
                   "\" cannot be read: " + j.at(key).dump());
    }
    return ok;
}

void ReadCamera(Camera& c, const json& j, TemplateContext&) {
    if (j.contains("rect")) {
        const json& r = j.at("rect");
        // The type tests come before the conversions because get<float>() throws on a value that
        // is not a number.
        if (Check(j, "rect",
                  r.is_array() && r.size() == 4 &&
                      std::all_of(r.begin(), r.end(), [](const json& v) { return v.is_number(); }),
                  "Camera", c)) {
            c.SetRect({r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()});
        }
    }
    if (j.contains("backgroundColor")) {
        Color col;
        const json& v = j.at("backgroundColor");
        // The && order matters: get<std::string>() throws on a non-string, so ParseHtmlColor runs
        // only on a string.
        if (Check(j, "backgroundColor", v.is_string() && ParseHtmlColor(v.get<std::string>(), col), "Camera",
                  c)) {
            c.SetBackgroundColor(col);
        }
    }
}

void ReadAudioSource(AudioSource& c, const json& j, TemplateContext&) {
    if (j.contains("clip")) {
        const json& v = j.at("clip");
        if (Check(j, "clip", v.is_string(), "AudioSource", c)) {
            const AudioClip* clip = AudioClip::Load(v.get<std::string>());
            // An unknown sound is logged, and the null clip is still set below, replacing any clip
            // the source had.
            if (!clip) {
                log::Error("AudioSource.clip: no sound \"" + v.get<std::string>() + "\"");
            }
            c.SetClip(clip);
        }
    }
    if (j.contains("loop") && Check(j, "loop", j.at("loop").is_boolean(), "AudioSource", c)) {
        c.SetLoop(j.at("loop").get<bool>());
    }
    if (j.contains("volume") && Check(j, "volume", j.at("volume").is_number(), "AudioSource", c)) {
        c.SetVolume(j.at("volume").get<float>());
    }
    if (j.contains("pitch") && Check(j, "pitch", j.at("pitch").is_number(), "AudioSource", c)) {
        c.SetPitch(j.at("pitch").get<float>());
    }
}

}  // namespace

void RegisterRenderComponents() {
    ComponentRegistry::Register<Camera>("Camera", &ReadCamera);
    ComponentRegistry::Register<AudioSource>("AudioSource", &ReadAudioSource);
}

}  // namespace engine
