#include "service/api/ApiRouter.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "service/api/Protocol.h"

namespace service {

namespace {

using nlohmann::json;

/// A request body that is not what the call expects; answered as bad_request.
struct BadRequest {
    std::string message;
};

json ParseObject(const std::string& body, bool emptyAllowed) {
    if (body.empty() && emptyAllowed) {
        return json::object();
    }
    json parsed;
    try {
        parsed = json::parse(body);
    } catch (const json::parse_error& e) {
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
    if (repair) {
        request.skill = RequireInteger(body, "skill");
    } else if (body.contains("skill")) {
        throw BadRequest{"\"skill\" belongs only to a repair purchase"};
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

template <typename T, typename Encode>
WireResponse Answer(const Result<T>& result, Encode encode) {
    if (!result.ok) {
        return Protocol::ErrorResponse(result.error);
    }
    return WireResponse{200, encode(result.value)};
}

}  // namespace

WireResponse ApiRouter::Handle(const WireRequest& request) {
    struct Route {
        const char* method;
        bool needsTicket;
        WireResponse (*handle)(Service&, int64_t playerId, const std::string& body);
    };
    static const std::map<std::string, Route> kRoutes = {
        {Protocol::kLogin,
         {"POST", false,
          [](Service& service, int64_t, const std::string& body) {
              json request = ParseObject(body, false);
              std::string customId = RequireString(request, "customId");
              bool create = false;
              if (auto found = request.find("createAccount"); found != request.end()) {
                  if (!found->is_boolean()) {
                      throw BadRequest{"\"createAccount\" must be true or false"};
                  }
                  create = found->get<bool>();
              }
              return Answer(service.Login(customId, create),
                            [](const LoginAnswer& answer) { return Protocol::Encode(answer); });
          }}},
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
        {Protocol::kCurrencyAdd,
         {"POST", true,
          [](Service& service, int64_t playerId, const std::string& body) {
              json request = ParseObject(body, false);
              return Answer(service.AddCurrency(playerId, RequireString(request, "code"),
                                                RequireInteger(request, "amount")),
                            [](const CurrencyChange& change) { return Protocol::Encode(change); });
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
              json request = ParseObject(body, false);
              RejectUnknownMembers(request, {"settlementId", "payout"});
              return Answer(service.SettleDay(playerId, RequireString(request, "settlementId"),
                                              RequireInteger(request, "payout")),
                            [](const Settlement& settlement) { return Protocol::Encode(settlement); });
          }}},
        {Protocol::kAdvertLoad,
         {"POST", true,
          [](Service& service, int64_t playerId, const std::string& body) {
              json request = ParseObject(body, false);
              RejectUnknownMembers(request, {"format", "unit"});
              return Answer(service.LoadAdvert(playerId, RequireString(request, "format"),
                                               RequireString(request, "unit")),
                            [](const AdvertView& view) { return Protocol::Encode(view); });
          }}},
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
              RejectUnknownMembers(request, {"viewId", "code", "amount"});
              return Answer(service.ClaimAdvertReward(playerId, RequireString(request, "viewId"),
                                                      RequireString(request, "code"),
                                                      RequireInteger(request, "amount")),
                            [](const CurrencyChange& change) { return Protocol::Encode(change); });
          }}},
    };

    auto found = kRoutes.find(request.path);
    if (found == kRoutes.end()) {
        return Protocol::ErrorResponse(
            {errc::kNotFound, fmt::format("there is no call at {}", request.path)});
    }
    const Route& route = found->second;
    if (request.method != route.method) {
        return Protocol::ErrorResponse(
            {errc::kMethodNotAllowed,
             fmt::format("{} takes {}, not {}", request.path, route.method, request.method)});
    }
    if (request.body.size() > service_.Limits().maxBodyBytes) {
        return Protocol::ErrorResponse(
            {errc::kPayloadTooLarge, fmt::format("the body has {} bytes; at most {} are allowed",
                                                 request.body.size(), service_.Limits().maxBodyBytes)});
    }
    int64_t playerId = 0;
    if (route.needsTicket) {
        auto authenticated = service_.Authenticate(request.ticket);
        if (!authenticated.ok) {
            return Protocol::ErrorResponse(authenticated.error);
        }
        playerId = authenticated.value;
    }
    try {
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
