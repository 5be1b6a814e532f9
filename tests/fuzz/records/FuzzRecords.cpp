// Both stored records read from whatever text the service hands back: a record that reads is
// written out and read again to the same text, so nothing read is lost or changed by a save.

#include <cstdint>
#include <string>

#include "engine/log/Log.h"
#include "game/state/GameData.h"
#include "game/state/SaveData.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

template <class Record>
void RoundTrip(const std::string& text) {
    std::string error;
    auto record = Record::FromJson(text, error);
    if (!record) {
        return;
    }
    fuzz::Require(error.empty(), "a record read with an error");
    std::string written = record->ToJson();
    auto again = Record::FromJson(written, error);
    fuzz::Require(again.has_value(), "a written record does not read back");
    fuzz::Require(again->ToJson() == written, "a record changes when written and read again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::string text(reinterpret_cast<const char*>(data), size);
    RoundTrip<GameData>(text);
    RoundTrip<SaveData>(text);
    return 0;
}
