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
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string line = input.substr(0, newline);
    std::string body = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    size_t space = line.find(' ');
    if (space == std::string::npos) {
        return 0;
    }
    std::string method = line.substr(0, space);
    std::string path = line.substr(space + 1);
    std::string ticket = fixture.ticket;
    if (size_t second = path.find(' '); second != std::string::npos) {
        ticket = path.substr(second + 1) == "-" ? std::string() : path.substr(second + 1);
        path = path.substr(0, second);
    }
    service::WireResponse answer = fixture.router->Handle({method, path, ticket, body});
    fuzz::Require(answer.status >= 200 && answer.status < 600, "an answer without a status");
    // A failure of the store is the only 500 a request may cause; a malformed body never is one.
    if (answer.status >= 500) {
        fuzz::Require(service::Protocol::DecodeError(answer).code == service::errc::kStorage,
                      "a request made the service fail inside");
    }
    fuzz::Require(nlohmann::json::accept(answer.body), "an answer that is not JSON");
    return 0;
}
