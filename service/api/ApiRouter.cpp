#include "service/api/ApiRouter.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "service/api/Protocol.h"

namespace service {

namespace {

using nlohmann::json;

/// A request body that is not what the call expects; answered as bad_request.
struct BadRequest {
    std::string message;
};

/// Objects and lists nested deeper than this are refused; no request of ours comes near it.
constexpr int kMaxDepth = 32;

/// The body as one JSON object, read strictly: nothing may follow the value (not even a NUL byte,
/// which the JSON reader would take for the end), no member may appear twice, and numbers too
/// large for any type are refused like any other malformed body.
json ParseObject(const std::string& body, bool emptyAllowed) {
    if (body.empty() && emptyAllowed) {
        return json::object();
    }
    if (body.find('\0') != std::string::npos) {
        throw BadRequest{"the body holds a NUL byte"};
    }
    std::vector<std::set<std::string>> members;
    auto strict = [&members](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                if (depth >= kMaxDepth) {
                    throw BadRequest{fmt::format("the body nests deeper than {} levels", kMaxDepth)};
                }
                if (event == json::parse_event_t::object_start) {
                    members.emplace_back();
                }
                break;
            case json::parse_event_t::key:
                if (!members.empty() && !members.back().insert(parsed.get<std::string>()).second) {
                    throw BadRequest{
                        fmt::format("the member \"{}\" appears twice", parsed.get<std::string>())};
                }
                break;
            case json::parse_event_t::object_end:
                if (!members.empty()) {
                    members.pop_back();
                }
                break;
            default:
                break;
        }
        return true;
    };
    json parsed;
    try {
        parsed = json::parse(body, strict);
    } catch (const json::exception& e) {
        throw BadRequest{fmt::format("the body is not valid JSON: {}", e.what())};
    }
    if (!parsed.is_object()) {
        throw BadRequest{"the body must be a JSON object"};
    }
    return parsed;
}

std::string RequireString(const json& body, const char* member) {
    auto found = body.find(member);
    if (found == body.end() || !found->is_string()) {
        throw BadRequest{fmt::format("\"{}\" must be given as text", member)};
    }
    return found->get<std::string>();
}

int64_t RequireInteger(const json& body, const char* member) {
    auto found = body.find(member);
    if (found == body.end() || !found->is_number_integer()) {
        throw BadRequest{fmt::format("\"{}\" must be given as a whole number", member)};
    }
    if (found->is_number_unsigned() &&
        found->get<uint64_t>() > uint64_t{std::numeric_limits<int64_t>::max()}) {
        return std::numeric_limits<int64_t>::max();
    }
    return found->get<int64_t>();
}

/// Refuses members a call does not know, so a misspelt one is an error rather than silently ignored.
void RejectUnknownMembers(const json& body, std::initializer_list<const char*> known) {
    for (const auto& [member, value] : body.items()) {
        bool listed = false;
        for (const char* name : known) {
            listed = listed || member == name;
        }
        if (!listed) {
            throw BadRequest{fmt::format("\"{}\" is not part of this call", member)};
        }
    }
}

PurchaseRequest ReadPurchase(const json& body) {
    RejectUnknownMembers(body, {"operationId", "kind", "skill", "day", "viewId"});
    PurchaseRequest request;
    request.operationId = RequireString(body, "operationId");
    auto kind = PurchaseKindFromName(RequireString(body, "kind"));
    if (!kind) {
        throw BadRequest{
            "\"kind\" must be one of repair_random, repair_target, trade_gold, trade_gem, "
            "trade_advert, daily_box, attendance"};
    }
    request.kind = *kind;
    const bool repair =
        request.kind == PurchaseKind::RepairRandom || request.kind == PurchaseKind::RepairTarget;
    const bool attendance = request.kind == PurchaseKind::Attendance;
    if (request.kind == PurchaseKind::RepairTarget) {
        request.skill = RequireInteger(body, "skill");
    } else if (body.contains("skill")) {
        throw BadRequest{repair ? "the random repair's skill is drawn by the service; send no \"skill\""
                                : "\"skill\" belongs only to a targeted repair purchase"};
    }
    if (attendance) {
        request.day = RequireInteger(body, "day");
    } else if (body.contains("day")) {
        throw BadRequest{"\"day\" belongs only to an attendance purchase"};
    }
    if (request.kind == PurchaseKind::TradeAdvert) {
        request.viewId = RequireString(body, "viewId");
    } else if (body.contains("viewId")) {
        throw BadRequest{"\"viewId\" belongs only to an advert trade"};
    }
    return request;
}

// --- Business days ---

bool OptionalBool(const json& body, const char* member) {
    auto found = body.find(member);
    if (found == body.end()) {
        return false;
    }
    if (!found->is_boolean()) {
        throw BadRequest{fmt::format("\"{}\" must be true or false", member)};
    }
    return found->get<bool>();
}

template <typename T, typename Encode>
WireResponse Answer(const Result<T>& result, Encode encode);

WireResponse SettleBusinessDay(Service& service, int64_t playerId, const json& body) {
    RejectUnknownMembers(body, {"dayId", "payout", "triple", "viewId"});
    DaySettleRequest request;
    request.dayId = RequireString(body, "dayId");
    request.payout = RequireInteger(body, "payout");
    request.triple = OptionalBool(body, "triple");
    if (request.triple) {
        request.viewId = RequireString(body, "viewId");
    } else if (body.contains("viewId")) {
        throw BadRequest{"\"viewId\" belongs only to a triple settlement"};
    }
    return Answer(service.SettleDay(playerId, request),
                  [](const DaySettled& settled) { return Protocol::Encode(settled); });
}

WireResponse StartDay(Service& service, int64_t playerId, const std::string& body) {
    json request = ParseObject(body, false);
    RejectUnknownMembers(request, {"operationId", "boost"});
    return Answer(
        service.StartDay(playerId, RequireString(request, "operationId"), OptionalBool(request, "boost")),
        [](const DayStarted& started) { return Protocol::Encode(started); });
}

WireResponse CheckpointDay(Service& service, int64_t playerId, const std::string& body) {
    json request = ParseObject(body, false);
    RejectUnknownMembers(request, {"dayId", "seq", "state"});
    return Answer(service.CheckpointDay(playerId, RequireString(request, "dayId"),
                                        RequireInteger(request, "seq"), RequireString(request, "state")),
                  [](const DayCheckpoint& checkpoint) { return Protocol::Encode(checkpoint); });
}

WireResponse CurrentDayOf(Service& service, int64_t playerId, const std::string&) {
    return Answer(service.GetOpenDay(playerId),
                  [](const CurrentDay& current) { return Protocol::Encode(current); });
}

WireResponse AbandonDay(Service& service, int64_t playerId, const std::string& body) {
    json request = ParseObject(body, false);
    RejectUnknownMembers(request, {"dayId"});
    return Answer(service.AbandonDay(playerId, RequireString(request, "dayId")),
                  [](const DayAbandoned& abandoned) { return Protocol::Encode(abandoned); });
}

template <typename T, typename Encode>
WireResponse Answer(const Result<T>& result, Encode encode) {
    if (!result.ok) {
        return Protocol::ErrorResponse(result.error);
    }
    return WireResponse{200, encode(result.value)};
}

struct Route {
    const char* method;
    bool needsTicket;
    WireResponse (*handle)(Service&, int64_t playerId, const std::string& body);
    /// Calls limited by rate, per account here and per address by the caller's gate.
    std::optional<Service::Metered> metered = std::nullopt;
};

const std::map<std::string, Route>& Routes() {
    static const std::map<std::string, Route> kRoutes = {
        // Login and logout are answered by ApiRouter itself (they need the caller's gate and ticket).
        {Protocol::kLogin, {"POST", false, nullptr}},
        {Protocol::kLogout, {"POST", true, nullptr}},
        {Protocol::kTitleData,
         {"GET", true,
          [](Service& service, int64_t playerId, const std::string&) {
              return Answer(service.GetTitleData(playerId), Protocol::EncodeTitleData);
          }}},
        {Protocol::kPlayerDataGet,
         {"POST", true,
          [](Service& service, int64_t playerId, const std::string& body) {
              json request = ParseObject(body, true);
              std::vector<std::string> keys;
              if (auto found = request.find("keys"); found != request.end()) {
                  if (!found->is_array()) {
                      throw BadRequest{"\"keys\" must be a list of texts"};
                  }
                  for (const auto& key : *found) {
                      if (!key.is_string()) {
                          throw BadRequest{"\"keys\" must be a list of texts"};
                      }
                      keys.push_back(key.get<std::string>());
                  }
              }
              return Answer(service.GetPlayerData(playerId, keys), Protocol::EncodePlayerData);
          }}},
        {Protocol::kPlayerDataUpdate,
         {"POST", true,
          [](Service& service, int64_t playerId, const std::string& body) {
              json request = ParseObject(body, false);
              auto found = request.find("data");
              if (found == request.end() || !found->is_object()) {
                  throw BadRequest{"\"data\" must be an object of keys to texts"};
              }
              PlayerDataMap data;
              for (const auto& [key, value] : found->items()) {
                  if (!value.is_string()) {
                      throw BadRequest{fmt::format("the value of \"{}\" must be text", key)};
                  }
                  data.emplace(key, value.get<std::string>());
              }
              return Answer(service.UpdatePlayerData(playerId, data),
                            [](const UpdateAnswer& answer) { return Protocol::Encode(answer); });
          }}},
        {Protocol::kInventory,
         {"GET", true,
          [](Service& service, int64_t playerId, const std::string&) {
              return Answer(service.GetInventory(playerId),
                            [](const Inventory& inventory) { return Protocol::Encode(inventory); });
          }}},
        {Protocol::kCurrencySubtract,
         {"POST", true,
          [](Service& service, int64_t playerId, const std::string& body) {
              json request = ParseObject(body, false);
              return Answer(service.SubtractCurrency(playerId, RequireString(request, "code"),
                                                     RequireInteger(request, "amount")),
                            [](const CurrencyChange& change) { return Protocol::Encode(change); });
          }}},
        {Protocol::kPurchase,
         {"POST", true,
          [](Service& service, int64_t playerId, const std::string& body) {
              return Answer(service.Purchase(playerId, ReadPurchase(ParseObject(body, false))),
                            [](const PurchaseAnswer& answer) { return Protocol::Encode(answer); });
          }}},
        {Protocol::kDaySettle,
         {"POST", true,
          [](Service& service, int64_t playerId, const std::string& body) {
              return SettleBusinessDay(service, playerId, ParseObject(body, false));
          },
          Service::Metered::Settlement}},
        {Protocol::kAdvertLoad,
         {"POST", true,
          [](Service& service, int64_t playerId, const std::string& body) {
              json request = ParseObject(body, false);
              RejectUnknownMembers(request, {"format", "unit"});
              return Answer(service.LoadAdvert(playerId, RequireString(request, "format"),
                                               RequireString(request, "unit")),
                            [](const AdvertView& view) { return Protocol::Encode(view); });
          },
          Service::Metered::AdvertLoad}},
        {Protocol::kAdvertReport,
         {"POST", true,
          [](Service& service, int64_t playerId, const std::string& body) {
              json request = ParseObject(body, false);
              RejectUnknownMembers(request, {"viewId", "outcome"});
              return Answer(service.ReportAdvertView(playerId, RequireString(request, "viewId"),
                                                     RequireString(request, "outcome")),
                            [](const Done&) { return Protocol::EncodeReported(); });
          }}},
        {Protocol::kAdvertClaim,
         {"POST", true,
          [](Service& service, int64_t playerId, const std::string& body) {
              json request = ParseObject(body, false);
              // The view's kind fixed its currency and amount; the claim names only the view.
              RejectUnknownMembers(request, {"viewId"});
              return Answer(service.ClaimAdvertReward(playerId, RequireString(request, "viewId")),
                            [](const CurrencyChange& change) { return Protocol::Encode(change); });
          }}},
        // Business days.
        {Protocol::kDayStart, {"POST", true, StartDay}},
        {Protocol::kDayCheckpoint, {"POST", true, CheckpointDay}},
        {Protocol::kDayCurrent, {"GET", true, CurrentDayOf}},
        {Protocol::kDayAbandon, {"POST", true, AbandonDay}},
    };
    return kRoutes;
}

}  // namespace

ApiRouter::Admission ApiRouter::Admit(const std::string& method, const std::string& path,
                                      std::string_view ticket, std::optional<uint64_t> bodyBytes) const {
    Admission admission;
    auto found = Routes().find(path);
    if (found == Routes().end()) {
        admission.refusal =
            Protocol::ErrorResponse({errc::kNotFound, fmt::format("there is no call at {}", path)});
        return admission;
    }
    const Route& route = found->second;
    if (method != route.method) {
        admission.refusal = Protocol::ErrorResponse(
            {errc::kMethodNotAllowed, fmt::format("{} takes {}, not {}", path, route.method, method)});
        return admission;
    }
    admission.checksIdentity = route.needsTicket || path == Protocol::kLogin;
    if (bodyBytes && *bodyBytes > service_.Limits().maxBodyBytes) {
        admission.refusal = Protocol::ErrorResponse(
            {errc::kPayloadTooLarge, fmt::format("the body has {} bytes; at most {} are allowed", *bodyBytes,
                                                 service_.Limits().maxBodyBytes)});
        return admission;
    }
    if (route.needsTicket) {
        if (auto problem = Service::CheckTicketText(ticket)) {
            admission.refusal = Protocol::ErrorResponse(*problem);
        }
    }
    return admission;
}

bool ApiRouter::FailedIdentityCheck(const std::string& path, const WireResponse& response) {
    if (response.status == Protocol::StatusFor(errc::kUnauthorized)) {
        return true;
    }
    // A login refused for what the caller sent (no such account, a malformed identifier); not one
    // the server failed or held off.
    return path == Protocol::kLogin && response.status >= 400 && response.status < 500 &&
           response.status != Protocol::StatusFor(errc::kTooManyRequests) &&
           response.status != Protocol::StatusFor(errc::kPayloadTooLarge);
}

WireResponse ApiRouter::Login(const std::string& body, CallerGate* gate) {
    json request = ParseObject(body, false);
    RejectUnknownMembers(request, {"customId", "secret", "createAccount"});
    std::string customId = RequireString(request, "customId");
    std::string secret = RequireString(request, "secret");
    bool create = false;
    if (auto found = request.find("createAccount"); found != request.end()) {
        if (!found->is_boolean()) {
            throw BadRequest{"\"createAccount\" must be true or false"};
        }
        create = found->get<bool>();
    }
    // The game always asks to create; only a login that does create counts as a new account.
    std::optional<Error> creationRefused;
    if (create && gate) {
        creationRefused = gate->Admit(CallKind::NewAccount);
        create = !creationRefused;
    }
    if (gate) {
        if (auto refusal = gate->Admit(CallKind::Login)) {
            if (create) {
                gate->Refund(CallKind::NewAccount);
            }
            return Protocol::ErrorResponse(*refusal);
        }
    }
    auto result = service_.Login(customId, secret, create);
    if (create && gate && !(result.ok && result.value.newlyCreated)) {
        gate->Refund(CallKind::NewAccount);
    }
    if (!result.ok && creationRefused && result.error.code == errc::kNotFound) {
        return Protocol::ErrorResponse(*creationRefused);
    }
    return Answer(result, [](const LoginAnswer& answer) { return Protocol::Encode(answer); });
}

WireResponse ApiRouter::Handle(const WireRequest& request, CallerGate* gate) {
    Admission admission = Admit(request.method, request.path, request.ticket, request.body.size());
    if (admission.refusal) {
        return std::move(*admission.refusal);
    }
    const Route& route = Routes().at(request.path);
    try {
        if (request.path == Protocol::kLogin) {
            return Login(request.body, gate);
        }
        int64_t playerId = 0;
        if (route.needsTicket) {
            auto authenticated = service_.Authenticate(request.ticket);
            if (!authenticated.ok) {
                return Protocol::ErrorResponse(authenticated.error);
            }
            playerId = authenticated.value;
        }
        if (request.path == Protocol::kLogout) {
            return Answer(service_.Logout(request.ticket),
                          [](const Done&) { return Protocol::EncodeLoggedOut(); });
        }
        if (route.metered) {
            if (gate) {
                CallKind kind = *route.metered == Service::Metered::Settlement ? CallKind::Settlement
                                                                               : CallKind::AdvertLoad;
                if (auto refusal = gate->Admit(kind)) {
                    return Protocol::ErrorResponse(*refusal);
                }
            }
            if (auto refusal = service_.Meter(*route.metered, playerId)) {
                return Protocol::ErrorResponse(*refusal);
            }
        }
        return route.handle(service_, playerId, request.body);
    } catch (const BadRequest& bad) {
        return Protocol::ErrorResponse({errc::kBadRequest, bad.message});
    } catch (const std::exception& e) {
        // The in-process transport calls this on the client's worker thread, where an escaping
        // exception would end the game.
        spdlog::error("service: {} failed: {}", request.path, e.what());
        return Protocol::ErrorResponse({errc::kInternal, "the call failed inside the service"});
    }
}

}  // namespace service
