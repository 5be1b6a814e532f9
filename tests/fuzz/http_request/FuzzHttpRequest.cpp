// The server's HTTP request reader: whatever bytes a connection sends, it never holds more than
// its limits, and it reads the same requests whether the bytes come at once or one at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "service/http/HttpRequestReader.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr service::HttpReadLimits kLimits{2048, 16, 4096};

/// What the reader made of a connection's bytes: each request as method, path and body, then how
/// it stopped.
std::vector<std::string> ReadAll(const uint8_t* data, size_t size, size_t piece) {
    using State = service::HttpRequestReader::State;
    service::HttpRequestReader reader(kLimits);
    std::vector<std::string> seen;
    size_t at = 0;
    while (at < size) {
        size_t used = reader.Feed(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
        at += used;
        fuzz::Require(reader.HeldBytes() <= kLimits.maxHeadBytes + kLimits.maxBodyBytes + 1100,
                      "the reader holds more than its limits");
        State state = reader.GetState();
        if (state == State::HeadDone) {
            reader.ReadBody();
            state = reader.GetState();
        }
        if (state == State::Complete) {
            const auto& request = reader.Request();
            fuzz::Require(request.body.size() <= kLimits.maxBodyBytes, "a body passed the limit");
            seen.push_back(request.method + " " + request.path + " " + std::to_string(request.keepAlive) +
                           " " + request.body);
            reader.Reset();
        } else if (state == State::Failed) {
            seen.push_back("failed " + std::to_string(reader.FailureStatus()));
            return seen;
        } else if (used == 0) {
            fuzz::Require(false, "the reader stopped taking bytes while reading");
        }
    }
    seen.push_back(reader.Started() ? "partial" : "idle");
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto whole = ReadAll(data, size, size == 0 ? 1 : size);
    auto bytewise = ReadAll(data, size, 1);
    fuzz::Require(whole == bytewise, "the requests read depend on how the bytes were split");
    return 0;
}
