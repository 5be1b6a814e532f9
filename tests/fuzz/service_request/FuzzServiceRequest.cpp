// The service's request decoding, as the router sees a call: the input's first line is the method
// and path ("POST /v1/purchase"; a third word "-" sends no ticket), the rest is the body. Every
// body is answered with a status and a JSON error or answer, never an exception or a 500 of ours.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "service/api/ApiRouter.h"
#include "service/api/Protocol.h"
#include "service/api/Service.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/service/ServiceTestSupport.h"

namespace {

struct Fixture {
    std::unique_ptr<service::Service> service;
    std::unique_ptr<service::ApiRouter> router;
    std::string ticket;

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
        router = std::make_unique<service::ApiRouter>(*service);
        auto login = service->Login("fuzz", std::string(64, 'f'), true);
        fuzz::Require(login.ok, "the fixture login failed");
        ticket = login.value.ticket;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    auto call = fuzz::ReadWireCall(data, size);
    if (!call) {
        return 0;
    }
    const std::string ticket = call->bearer.value_or(fixture.ticket);
    service::WireResponse answer = fixture.router->Handle({call->method, call->path, ticket, call->body});
    fuzz::Require(answer.status >= 200 && answer.status < 600, "an answer without a status");
    // A failure of the store is the only 500 a request may cause; a malformed body never is one.
    if (answer.status >= 500) {
        fuzz::Require(service::Protocol::DecodeError(answer).code == service::errc::kStorage,
                      "a request made the service fail inside");
    }
    fuzz::Require(nlohmann::json::accept(answer.body), "an answer that is not JSON");
    return 0;
}
