// The version document the game fetches at start: any body gives a version text without spaces at
// its ends, and the update question is answered without fault.

#include <cstdint>
#include <string>

#include "game/backend/VersionManager.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    std::string version = VersionManager::ReadVersionDocument(body);
    fuzz::Require(version.size() <= body.size(), "the version grew");
    if (!version.empty()) {
        fuzz::Require(
            version.find_first_of(" \t\r\n") != 0 && version.find_last_of(" \t\r\n") != version.size() - 1,
            "the version keeps space at an end");
        fuzz::Require(body.find(version) != std::string::npos, "the version is not taken from the body");
    }
    fuzz::Require(VersionManager::ReadVersionDocument(version) == version,
                  "reading the version twice changes it");
    bool asks = VersionManager::AsksForUpdate(true, version, VersionManager::ApplicationVersion());
    fuzz::Require(!asks || version != VersionManager::ApplicationVersion(),
                  "an update asked for the running version");
    VersionManager::AsksForUpdate(false, version, body);
    return 0;
}
