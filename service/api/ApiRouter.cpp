/*
 * Maps the service's HTTP-style calls onto Service methods and turns results, refusals and
 * exceptions into wire responses. A static table gives each path its method, ticket need, handler
 * and rate limit. Admit checks what can be judged from the call's head; Handle runs the same
 * checks again, then authenticates, applies the limits and calls the handler. Handlers read the
 * JSON body, throwing BadRequest for a malformed one, and encode the service's answer. Login and
 * logout have no table handler and are branched to inside Handle before the handler would be
 * called.
 */
#include "service/api/ApiRouter.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "service/api/JsonBody.h"
#include "service/api/Protocol.h"

namespace service {

namespace {

using nlohmann::json;

// Reads a purchase strictly: a member that belongs to one kind is required for that kind and
// refused for the others, so a caller learns of a misplaced "skill", "day" or "viewId" instead of
// having it ignored. A new kind with a member of its own needs it in the list of known members and
// in such a pair of branches.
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
    // Only picks the message below: by then a targeted repair has been handled, so `repair` being
    // true there means a random one.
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

template <typename T, typename Encode>
WireResponse Answer(const Result<T>& result, Encode encode);

// The view id is tied to the triple flag both ways: required with it, refused without it. A normal
// settlement therefore reaches the service with an empty `viewId`.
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

// Takes a body it does not read because the route table holds plain function pointers of one
// signature.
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

// Defined after the handlers that use it, which is why it is declared ahead of them. `encode` runs
// only on success, so it may rely on `value` being filled; a failed result becomes an error
// response with the status Protocol gives its code.
template <typename T, typename Encode>
WireResponse Answer(const Result<T>& result, Encode encode) {
    if (!result.ok) {
        return Protocol::ErrorResponse(result.error);
    }
    return WireResponse{200, encode(result.value)};
}

// One row of the route table. `handle` is a plain function pointer, so a handler can be a free
// function or a lambda without captures, and whatever it needs must come through its parameters.
// It is null for the two calls that Handle answers itself.
struct Route {
    const char* method;
    bool needsTicket;
    WireResponse (*handle)(Service&, int64_t playerId, const std::string& body);
    /// Calls limited by rate, per account here and per address by the caller's gate.
    std::optional<Service::Metered> metered = std::nullopt;
};

// Built once, at the first call, and not changed afterwards, so threads can read it without a lock
// and views of its keys stay valid while the program runs. A path added with a null handler needs
// its own branch in Handle ahead of the call through `handle`.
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
              // Stays empty when the body has no "keys" member, so a missing list and an empty one
              // reach the service as the same request.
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
              // One value that is not text refuses the whole update before the service is called,
              // so no part of it is written. The message names the key at fault.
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

// Checks run from the path to the method, the body size and the ticket's form, and the first
// failure is the answer. An empty `refusal` means the call may go on. `bodyBytes` may be absent,
// which skips the size check; Handle calls this with the real size, so the limit still holds
// there.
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
    // Set ahead of the size and ticket checks, so a refusal by either still tells the caller that
    // this call tests an identity. It stays as Admission sets it for an unknown path or a wrong
    // method.
    admission.checksIdentity = route.needsTicket || path == Protocol::kLogin;
    if (bodyBytes && *bodyBytes > service_.Limits().maxBodyBytes) {
        admission.refusal = Protocol::ErrorResponse(
            {errc::kPayloadTooLarge, fmt::format("the body has {} bytes; at most {} are allowed", *bodyBytes,
                                                 service_.Limits().maxBodyBytes)});
        return admission;
    }
    // Looks only at the ticket's text. Whether it belongs to a player is settled by Authenticate
    // in Handle.
    if (route.needsTicket) {
        if (auto problem = Service::CheckTicketText(ticket)) {
            admission.refusal = Protocol::ErrorResponse(*problem);
        }
    }
    return admission;
}

// Tells whether a response counts as a failed attempt to prove who is calling. An unauthorized
// answer counts on every path, other client errors only on login: a 404 from login counts, while a
// 404 from another call or a 500 from login does not.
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

// Unknown paths share one label, so callers cannot create new labels by making up paths. The
// returned view points into the static route table, not into `path`, and so outlives the argument.
std::string_view ApiRouter::RouteLabel(const std::string& path) const {
    auto found = Routes().find(path);
    return found == Routes().end() ? std::string_view("other") : std::string_view(found->first);
}

namespace {

/// The id that names a call's change, for the request log: its operation id, else the day or the
/// advert view it is about.
std::string OperationIdOf(const std::string& body) {
    // A cheap test before parsing: the names of the three members looked for all end in these
    // characters, so a body without them, such as a player data query for a few keys, is not
    // parsed a second time just for the log.
    if (body.empty() || body.find("Id\"") == std::string::npos) {
        return {};
    }
    // Parses without exceptions: a malformed body gives a discarded value, which is not an object,
    // and so no id. The handler reports the malformed body itself.
    json parsed = json::parse(body, nullptr, false);
    if (!parsed.is_object()) {
        return {};
    }
    // The first of these members that holds text decides, even when its form is refused; a later
    // one is not tried then. A triple settlement carries both "dayId" and "viewId" and is logged
    // under its day.
    for (const char* member : {"operationId", "dayId", "viewId"}) {
        auto found = parsed.find(member);
        if (found != parsed.end() && found->is_string()) {
            std::string id = found->get<std::string>();
            // Only an id of the form the service takes; anything else would be the caller's text.
            if (!Service::CheckOperationId(id)) {
                return id;
            }
            return {};
        }
    }
    return {};
}

}  // namespace

// Logs a player in, charging the caller's gate for a login and, when an account may be created,
// for a new account as well. The second charge is given back unless an account really was created.
// Without a gate neither limit applies. Throws BadRequest for a malformed body, before anything is
// charged.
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
    // A refusal to create is kept rather than returned: the login goes on with `create` off, so a
    // caller over the new-account limit can still enter an account that exists.
    if (create && gate) {
        creationRefused = gate->Admit(CallKind::NewAccount);
        create = !creationRefused;
    }
    if (gate) {
        // When the login itself is refused, the new-account charge just taken is returned, since
        // no account can come of this call. If creation was refused above, `create` is already
        // false and there is nothing to return.
        if (auto refusal = gate->Admit(CallKind::Login)) {
            if (create) {
                gate->Refund(CallKind::NewAccount);
            }
            return Protocol::ErrorResponse(*refusal);
        }
    }
    auto result = service_.Login(customId, secret, create);
    // Covers both a failed login and a successful one to an existing account. Of ten logins that
    // ask to create and find their account, none uses up the new-account allowance.
    if (create && gate && !(result.ok && result.value.newlyCreated)) {
        gate->Refund(CallKind::NewAccount);
    }
    // The service says "not found" here only because creation was switched off above, so the
    // caller gets the real reason, the creation limit. Other errors, such as a failing store, pass
    // through unchanged.
    if (!result.ok && creationRefused && result.error.code == errc::kNotFound) {
        return Protocol::ErrorResponse(*creationRefused);
    }
    return Answer(result, [](const LoginAnswer& answer) { return Protocol::Encode(answer); });
}

// Answers one call from start to end. `notes` and `gate` may each be null: then nothing is
// recorded, or only the per-account limits apply. What goes wrong while the call is carried out
// comes back as a response, since the steps after admission that read the body's members or reach
// the service stand inside the try block.
WireResponse ApiRouter::Handle(const WireRequest& request, CallNotes* notes, CallerGate* gate) {
    Admission admission = Admit(request.method, request.path, request.ticket, request.body.size());
    if (admission.refusal) {
        return std::move(*admission.refusal);
    }
    // The lookup cannot fail, because Admit has just refused any path that is not in the table.
    const Route& route = Routes().at(request.path);
    if (notes != nullptr) {
        // Noted before the ticket is checked, so a call refused later still carries its id in the
        // log.
        notes->operationId = OperationIdOf(request.body);
    }
    try {
        // Run at once as a lambda so that each early return inside it ends in `response` and
        // passes the step below that notes the error code.
        WireResponse response = [&]() -> WireResponse {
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
                if (notes != nullptr) {
                    notes->playerId = playerId;
                }
            }
            // Comes after authentication, so logout only sees a ticket the service has accepted,
            // and before `handle`, which is null for this route.
            if (request.path == Protocol::kLogout) {
                return Answer(service_.Logout(request.ticket),
                              [](const Done&) { return Protocol::EncodeLoggedOut(); });
            }
            // Limits are charged once the player is known, so a call with a bad ticket uses up
            // nobody's allowance here. The gate is asked first; when it refuses, the account's own
            // meter is not touched.
            if (route.metered) {
                if (gate) {
                    // Any metered kind other than Settlement is charged as an advert load, so a
                    // new kind needs its own case here.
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
        }();
        // Handlers return finished responses, so the code is read back from the encoded error
        // rather than passed along beside it.
        if (notes != nullptr && response.status >= 400) {
            notes->errorCode = Protocol::DecodeError(response).code;
        }
        return response;
    } catch (const BadRequest& bad) {
        // BadRequest messages are written for the caller and returned as they stand.
        return Protocol::ErrorResponse({errc::kBadRequest, bad.message});
    } catch (const std::exception& e) {
        // The in-process transport calls this on the client's worker thread, where an escaping
        // exception would end the game.
        spdlog::error("service: {} failed: {}", request.path, e.what());
        // The exception's own text goes to the log alone; the caller gets this fixed sentence.
        return Protocol::ErrorResponse({errc::kInternal, "the call failed inside the service"});
    }
}

}  // namespace service
