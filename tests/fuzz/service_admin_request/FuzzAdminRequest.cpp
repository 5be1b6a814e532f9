// The operator's request decoding, as its router sees a call: the input's first line is the method
// and path ("POST /admin/v1/grant"; a third word is the bearer sent instead of the operator's key,
// "-" for none), the rest is the body. Every body is answered with a status and a JSON error or
// answer (the metrics page with its text), never an exception or a 500 of ours, and whatever was
// asked, every balance still equals its ledger.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "service/admin/AdminRouter.h"
#include "service/api/Protocol.h"
#include "service/api/Service.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestSecrets.h"

namespace {

constexpr const char* kKey = "fuzz-operator-key-0123456789abcdef";

struct Fixture {
    std::unique_ptr<service::Service> service;
    std::unique_ptr<service::AdminRouter> router;

    Fixture() {
        std::filesystem::path dir = fuzz::ScratchFolder() / "service";
        service::testing::WriteFixtureTitleData(dir / "td");
        service::ServiceOptions options;
        options.databasePath = dir / "backend.sqlite";
        options.titleDataDir = dir / "td";
        options.sessionSweepInterval = std::chrono::milliseconds(0);
        auto opened = service::Service::Open(options);
        fuzz::Require(opened.service != nullptr, "the service did not open");
        service = std::move(opened.service);
        router =
            std::make_unique<service::AdminRouter>(*service, kKey, [] { return std::string("# page\n"); });
        fuzz::Require(service->Login("fuzz", service::testing::TestSecretFor("fuzz"), true).ok,
                      "the fixture login failed");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    auto call = fuzz::ReadWireCall(data, size);
    if (!call) {
        return 0;
    }
    const std::string bearer = call->bearer.value_or(std::string(kKey));
    service::CallNotes notes;
    service::WireResponse answer =
        fixture.router->Handle({call->method, call->path, bearer, call->body}, &notes, nullptr);
    fuzz::Require(answer.status >= 200 && answer.status < 600, "an answer without a status");
    if (answer.status >= 500) {
        fuzz::Require(service::Protocol::DecodeError(answer).code == service::errc::kStorage,
                      "a request made the service fail inside");
    }
    if (answer.contentType.empty()) {
        fuzz::Require(nlohmann::json::accept(answer.body), "an answer that is not JSON");
    }
    if (bearer != kKey) {
        fuzz::Require(
            answer.status == 401 || answer.status == 404 || answer.status == 405 || answer.status == 413,
            "a call without the operator's key was answered");
    }
    fuzz::Require(fixture.service->Audit().empty(), "a balance no longer equals its ledger");
    return 0;
}
