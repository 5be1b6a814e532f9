/*
 * Answers the operator's HTTP calls by looking the path up in one table of routes and running the
 * handler found there. Admit decides whether a call may go on, and Handle repeats that check
 * before it parses the body and runs the handler. Handlers validate the body by throwing
 * BadRequest, call the service and encode its result; Handle turns exceptions into error
 * responses. Along the way they fill the caller's CallNotes with the player, the operation and the
 * error code. Metrics is the one path outside the table.
 */
#include "service/admin/AdminRouter.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <map>
#include <nlohmann/json.hpp>

#include "service/api/JsonBody.h"
#include "service/api/Protocol.h"

namespace service {

namespace {

using nlohmann::json;

// Reads the id digit by digit and refuses signs, spaces and anything else that is not a digit. At
// most 18 digits are taken, so the largest value, 999999999999999999, still fits in an int64_t and
// the sum cannot overflow. "007" gives 7; "12a" stops adding at the letter and is refused, as is
// "0".
int64_t RequirePlayerId(const json& body) {
    const std::string text = RequireString(body, "playerId");
    int64_t id = 0;
    bool digits = !text.empty() && text.size() <= 18;
    for (char c : text) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) {
            id = id * 10 + (c - '0');
        }
    }
    if (!digits || id <= 0) {
        throw BadRequest{"\"playerId\" must be a player's number, as text"};
    }
    return id;
}

/// Who asks and why, required of every call that changes or hands out a player's data.
struct Request {
    std::string operatorName;
    std::string reason;
};

// Both texts end up in log lines, so control characters are refused: a line break would split one
// entry into two. The length is counted in bytes, not characters.
Request RequireWhoAndWhy(const json& body) {
    Request request{RequireString(body, "operator"), RequireString(body, "reason")};
    for (const std::string* text : {&request.operatorName, &request.reason}) {
        if (text->empty() || text->size() > 200) {
            throw BadRequest{"\"operator\" and \"reason\" must have 1 to 200 bytes"};
        }
        // Read as unsigned so that the bytes of non-ASCII UTF-8 text, which are 0x80 and up, are
        // not taken for negative values below 0x20.
        for (unsigned char c : *text) {
            if (c < 0x20 || c == 0x7f) {
                throw BadRequest{"\"operator\" and \"reason\" may not hold control characters"};
            }
        }
    }
    return request;
}

/// The body of a call that acts on one player's whole account (revoke, export, delete): the player,
/// told to the notes, and who asks and why.
struct PlayerAction {
    int64_t playerId = 0;
    Request who;
};

PlayerAction RequirePlayerAction(const json& body, CallNotes& notes) {
    RejectUnknownMembers(body, {"playerId", "operator", "reason"});
    PlayerAction action;
    action.playerId = RequirePlayerId(body);
    // Noted before the operator and reason are checked, so a call refused for those still shows
    // which player it was about.
    notes.playerId = action.playerId;
    action.who = RequireWhoAndWhy(body);
    return action;
}

// `encode` runs only on success; a failed result becomes the service's own error response.
template <typename T, typename Encode>
WireResponse Answer(const Result<T>& result, Encode encode) {
    if (!result.ok) {
        return Protocol::ErrorResponse(result.error);
    }
    return WireResponse{200, encode(result.value), {}};
}

// For results that are JSON text already and go out unchanged.
WireResponse JsonText(const Result<std::string>& result) {
    return Answer(result, [](const std::string& text) { return text; });
}

// The handlers are lambdas without captures, which convert to plain function pointers; all they
// need comes in as arguments.
struct Route {
    const char* method;
    WireResponse (*handle)(Service&, const json& body, CallNotes& notes);
};

// Grant and take-back share this body and differ only in `takeBack`, which is passed on to the
// service along with the amount as it was sent.
WireResponse ChangeCurrency(Service& service, const json& body, CallNotes& notes, bool takeBack) {
    RejectUnknownMembers(body, {"playerId", "code", "amount", "operationId", "operator", "reason"});
    const int64_t playerId = RequirePlayerId(body);
    notes.playerId = playerId;
    AdminGrant grant;
    grant.operationId = RequireString(body, "operationId");
    grant.code = RequireString(body, "code");
    grant.amount = RequireInteger(body, "amount");
    Request who = RequireWhoAndWhy(body);
    grant.operatorName = who.operatorName;
    grant.reason = who.reason;
    // Only an id that passes the service's check goes into the notes. A bad one is not refused
    // here: the call still goes to the service, whose result decides the answer.
    if (!Service::CheckOperationId(grant.operationId)) {
        notes.operationId = grant.operationId;
    }
    auto changed = service.AdminChangeCurrency(playerId, grant, takeBack);
    // Logged only once the change has gone through. The sign is always printed, so a change of 50
    // reads +50.
    if (changed.ok) {
        // A retry of the same operation logs the same line again: the id tells them apart.
        spdlog::warn("admin: {} {:+} for player {} (now {}) by {}, operation {}: {}", grant.code,
                     changed.value.change, playerId, changed.value.balance, grant.operatorName,
                     grant.operationId, grant.reason);
    }
    return Answer(changed, [](const CurrencyChange& change) { return Protocol::Encode(change); });
}

// Built on first use and never changed afterwards, so concurrent calls can read it and views of
// its keys stay valid for the life of the program.
const std::map<std::string, Route>& Routes() {
    static const std::map<std::string, Route> kRoutes = {
        {AdminRouter::kFindPlayer,
         {"POST",
          [](Service& service, const json& body, CallNotes& notes) {
              RejectUnknownMembers(body, {"customId"});
              auto found = service.FindPlayerId(RequireString(body, "customId"));
              // The body names no player id, so the notes can be filled only after the lookup
              // succeeds.
              if (found.ok) {
                  notes.playerId = found.value;
              }
              // Sent as text, the form in which the other calls expect a player id.
              return Answer(found, [](int64_t id) { return json{{"playerId", std::to_string(id)}}.dump(); });
          }}},
        {AdminRouter::kPlayer,
         {"POST",
          [](Service& service, const json& body, CallNotes& notes) {
              RejectUnknownMembers(body, {"playerId"});
              // If the id is bad this throws, so the optional is always filled when it is read on
              // the next line.
              notes.playerId = RequirePlayerId(body);
              return JsonText(service.DescribePlayer(*notes.playerId));
          }}},
        {AdminRouter::kLedger,
         {"POST",
          [](Service& service, const json& body, CallNotes& notes) {
              RejectUnknownMembers(body, {"playerId", "limit"});
              notes.playerId = RequirePlayerId(body);
              // `limit` may be left out and is then 100; if present it must be an integer.
              const int64_t limit = body.contains("limit") ? RequireInteger(body, "limit") : 100;
              return JsonText(service.PlayerLedger(*notes.playerId, limit));
          }}},
        {AdminRouter::kGrant,
         {"POST", [](Service& service, const json& body,
                     CallNotes& notes) { return ChangeCurrency(service, body, notes, false); }}},
        {AdminRouter::kTakeBack,
         {"POST", [](Service& service, const json& body,
                     CallNotes& notes) { return ChangeCurrency(service, body, notes, true); }}},
        {AdminRouter::kRevoke,
         {"POST",
          [](Service& service, const json& body, CallNotes& notes) {
              const auto [playerId, who] = RequirePlayerAction(body, notes);
              auto revoked = service.RevokeSessions(playerId);
              if (revoked.ok) {
                  spdlog::warn("admin: {} session(s) of player {} revoked by {}: {}", revoked.value, playerId,
                               who.operatorName, who.reason);
              }
              return Answer(revoked, [](int64_t count) { return json{{"revoked", count}}.dump(); });
          }}},
        {AdminRouter::kExport,
         {"POST",
          [](Service& service, const json& body, CallNotes& notes) {
              const auto [playerId, who] = RequirePlayerAction(body, notes);
              auto exported = service.ExportPlayer(playerId);
              if (exported.ok) {
                  spdlog::warn("admin: the data of player {} exported by {}: {}", playerId, who.operatorName,
                               who.reason);
              }
              return JsonText(exported);
          }}},
        {AdminRouter::kDelete,
         {"POST",
          [](Service& service, const json& body, CallNotes& notes) {
              const auto [playerId, who] = RequirePlayerAction(body, notes);
              // The log line below carries the operator and the reason, and is written only if the
              // deletion succeeded.
              auto deleted = service.DeletePlayer(playerId);
              if (deleted.ok) {
                  spdlog::warn("admin: player {} deleted ({} rows) by {}: {}", playerId, deleted.value,
                               who.operatorName, who.reason);
              }
              return Answer(deleted, [](int64_t rows) { return json{{"deletedRows", rows}}.dump(); });
          }}},
    };
    return kRoutes;
}

}  // namespace

// Returns nothing for a usable key. Allowed bytes are 0x21 to 0x7e; a non-ASCII byte is refused
// whether char is signed, where it is negative and falls under the lower bound, or unsigned, where
// it exceeds the upper one.
std::optional<std::string> AdminRouter::CheckKey(std::string_view key) {
    if (key.size() < kMinKeyBytes || key.size() > 512) {
        return fmt::format("the operator's key must have {} to 512 characters", kMinKeyBytes);
    }
    for (char c : key) {
        if (c <= 0x20 || c >= 0x7f) {
            return std::string("the operator's key may hold only printable ASCII without spaces");
        }
    }
    return std::nullopt;
}

AdminRouter::AdminRouter(Service& service, std::string_view key, std::function<std::string()> metrics)
    : service_(service), keyDigest_(Sha256Of(key)), metrics_(std::move(metrics)) {}

bool AdminRouter::KeyMatches(std::string_view bearer) const {
    // Digests of equal length, compared in constant time: neither the key's length nor where a
    // guess first differs shows in the time of a refusal.
    return !bearer.empty() && SameDigest(Sha256Of(bearer), keyDigest_);
}

// The checks run in order: path, method, body size, key. The first that fails sets the refusal and
// ends the check; an admission without a refusal lets the call through.
CallHandler::Admission AdminRouter::Admit(const std::string& method, const std::string& path,
                                          std::string_view bearer, std::optional<uint64_t> bodyBytes) const {
    Admission admission;
    const bool metrics = path == kMetrics;
    auto found = Routes().find(path);
    if (!metrics && found == Routes().end()) {
        admission.refusal =
            Protocol::ErrorResponse({errc::kNotFound, fmt::format("there is no call at {}", path)});
        return admission;
    }
    // `found` is read only for paths other than metrics, and those were looked up successfully
    // above.
    const char* wanted = metrics ? "GET" : found->second.method;
    if (method != wanted) {
        admission.refusal = Protocol::ErrorResponse(
            {errc::kMethodNotAllowed, fmt::format("{} takes {}, not {}", path, wanted, method)});
        return admission;
    }
    // Set only once path and method fit, so a refusal for an unknown path or wrong method leaves
    // it at its default.
    admission.checksIdentity = true;
    // The size may not be known yet, in which case this check is passed over; Handle supplies the
    // real size.
    if (bodyBytes && *bodyBytes > service_.Limits().maxBodyBytes) {
        admission.refusal = Protocol::ErrorResponse(
            {errc::kPayloadTooLarge, fmt::format("the body has {} bytes; at most {} are allowed", *bodyBytes,
                                                 service_.Limits().maxBodyBytes)});
        return admission;
    }
    if (!KeyMatches(bearer)) {
        admission.refusal = Protocol::ErrorResponse(
            {errc::kUnauthorized, "this call needs the operator's key as its bearer"});
    }
    return admission;
}

// Admits the call again itself, so it does not rely on the caller having done so. The bearer
// arrives in the request's `ticket`. A refusal returns before the notes are touched.
WireResponse AdminRouter::Handle(const WireRequest& request, CallNotes* notes, CallerGate* /*gate*/) {
    Admission admission = Admit(request.method, request.path, request.ticket, request.body.size());
    if (admission.refusal) {
        return std::move(*admission.refusal);
    }
    // Stands in when the caller wants no notes, so handlers can write to a reference without
    // checking.
    CallNotes scratch;
    CallNotes& noted = notes != nullptr ? *notes : scratch;
    WireResponse response;
    try {
        if (request.path == kMetrics) {
            // With no metrics function set, the answer is an empty text with status 200.
            response = WireResponse{200, metrics_ ? metrics_() : std::string(),
                                    "text/plain; version=0.0.4; charset=utf-8"};
        } else {
            // `at` finds the route because Admit has refused unknown paths.
            response = Routes().at(request.path).handle(service_, ParseObject(request.body, false), noted);
        }
    } catch (const BadRequest& bad) {
        response = Protocol::ErrorResponse({errc::kBadRequest, bad.message});
    } catch (const std::exception& e) {
        // The details go to the log only; the caller gets a general message.
        spdlog::error("admin: {} failed: {}", request.path, e.what());
        response = Protocol::ErrorResponse({errc::kInternal, "the call failed inside the service"});
    }
    // The code is read back from the finished response, so errors returned by the service and
    // those made from exceptions are noted in the same way.
    if (response.status >= 400) {
        noted.errorCode = Protocol::DecodeError(response).code;
    }
    return response;
}

// Judged by the status alone, whatever the path: Admit's refusal of a wrong key carries this
// status.
bool AdminRouter::IdentityRefused(const std::string&, const WireResponse& response) const {
    return response.status == Protocol::StatusFor(errc::kUnauthorized);
}

// Unknown paths all share one label, so made-up paths cannot add labels without end. The view
// returned points at a constant or a key of the static table, never at `path`.
std::string_view AdminRouter::RouteLabel(const std::string& path) const {
    if (path == kMetrics) {
        return kMetrics;
    }
    auto found = Routes().find(path);
    return found == Routes().end() ? std::string_view("other") : std::string_view(found->first);
}

}  // namespace service
