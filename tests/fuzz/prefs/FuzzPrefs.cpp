// The preferences file as the player's disk holds it, damaged or not: it loads, a value set on top
// of it is saved, and the saved file loads back with what was in it.

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::filesystem::path file = fuzz::ScratchFolder() / "prefs.json";
    std::error_code ignored;
    std::filesystem::remove(file.string() + ".corrupt", ignored);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::PrefsStore store(file);
    int bgm = store.GetInt("Bgm", 7);
    float volume = store.GetFloat("Volume", 0.5f);
    std::string name = store.GetString("Name");
    store.SetInt("Fuzz", 1);
    fuzz::Require(store.Save(), "the preferences could not be saved");
    engine::PrefsStore reloaded(file);
    fuzz::Require(reloaded.GetInt("Fuzz") == 1, "a saved preference was lost");
    fuzz::Require(reloaded.GetInt("Bgm", 7) == bgm, "an integer preference changed on saving");
    float again = reloaded.GetFloat("Volume", 0.5f);
    fuzz::Require(again == volume || (again != again && volume != volume),
                  "a float preference changed on saving");
    fuzz::Require(reloaded.GetString("Name") == name, "a text preference changed on saving");
    return 0;
}
