// Object templates as the engine loads them (Prefabs/<path>.json, read, parsed and checked against
// the component registry with every engine and game component registered): any file gives a
// template or an error naming the file, never a crash.

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/EngineComponents.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Template.h"
#include "game/root/GameComponents.h"
#include "game/root/GameIdentity.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        engine::log::SetConsoleEnabled(false);
        engine::SetAppIdentity(GameIdentity());
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        std::filesystem::path dir = fuzz::ScratchFolder() / "assets";
        std::filesystem::create_directories(dir / "Prefabs" / "Fuzz");
        engine::Paths::SetAssetRoot(dir);
        return dir;
    }();
    {
        std::ofstream out(root / "Prefabs" / "Fuzz" / "Input.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Resources::ClearCache();
    engine::log::Capture log;
    const engine::Template* loaded = engine::Resources::LoadTemplate("Prefabs/Fuzz/Input");
    fuzz::Require(loaded != nullptr || log.Contains("Prefabs/Fuzz/Input"),
                  "a template was refused without naming its file");
    if (loaded != nullptr) {
        fuzz::Require(loaded->name() == "Input", "a template's root is not named after its file");
    }
    return 0;
}
