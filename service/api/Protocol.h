#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/api/Answers.h"
#include "service/api/Error.h"
#include "service/api/Purchase.h"
#include "service/api/Wire.h"

namespace service {

/// The JSON wire format: paths, request bodies, answers and errors. Both the router (server side)
/// and the client's transports use these, so the two sides cannot drift apart. docs/backend.md
/// describes every body.
class Protocol {
public:
    static constexpr const char* kLogin = "/v1/login";
    static constexpr const char* kLogout = "/v1/logout";
    static constexpr const char* kTitleData = "/v1/title-data";
    static constexpr const char* kPlayerDataGet = "/v1/player-data/get";
    static constexpr const char* kPlayerDataUpdate = "/v1/player-data/update";
    static constexpr const char* kInventory = "/v1/inventory";
    static constexpr const char* kPurchase = "/v1/purchase";
    static constexpr const char* kDaySettle = "/v1/day/settle";
    static constexpr const char* kAdvertLoad = "/v1/advert/load";
    static constexpr const char* kAdvertReport = "/v1/advert/report";
    static constexpr const char* kAdvertClaim = "/v1/advert/claim";

    static int StatusFor(const std::string& errorCode);
    static WireResponse ErrorResponse(const Error& error);

    // Requests, as the client sends them. Text that is not valid UTF-8 cannot travel as JSON.
    static std::string LoginRequest(const std::string& customId, const std::string& secret,
                                    bool createAccount);
    static std::string PlayerDataGetRequest(const std::vector<std::string>& keys);
    static Result<std::string> PlayerDataUpdateRequest(const PlayerDataMap& data);
    static std::string Encode(const PurchaseRequest& request);
    static std::string AdvertLoadRequest(const std::string& format, const std::string& unit);
    static std::string AdvertReportRequest(const std::string& viewId, const std::string& outcome);
    static std::string AdvertClaimRequest(const std::string& viewId);

    // Answers, as the router sends them.
    static std::string Encode(const LoginAnswer& answer);
    static std::string EncodeTitleData(const TitleDataMap& data);
    static std::string EncodePlayerData(const PlayerDataMap& data);
    static std::string Encode(const UpdateAnswer& answer);
    static std::string Encode(const Inventory& inventory);
    static std::string Encode(const CurrencyChange& change);
    static std::string Encode(const PurchaseAnswer& answer);
    static std::string Encode(const AdvertView& view);
    static std::string EncodeReported();
    static std::string EncodeLoggedOut();

    // Answers, as the client reads them; an error status turns into the error it carries.
    static Result<LoginAnswer> DecodeLogin(const WireResponse& response);
    static Result<TitleDataMap> DecodeTitleData(const WireResponse& response);
    static Result<PlayerDataMap> DecodePlayerData(const WireResponse& response);
    static Result<Done> DecodeUpdate(const WireResponse& response);
    static Result<Inventory> DecodeInventory(const WireResponse& response);
    static Result<CurrencyChange> DecodeCurrencyChange(const WireResponse& response);
    static Result<PurchaseAnswer> DecodePurchase(const WireResponse& response);
    /// A purchase answer's JSON text, as the service stores it for repeats.
    static Result<PurchaseAnswer> DecodePurchaseAnswer(const std::string& body);
    static Result<AdvertView> DecodeAdvertView(const WireResponse& response);
    static Result<Done> DecodeReported(const WireResponse& response);
    static Result<Done> DecodeLoggedOut(const WireResponse& response);
    /// The error of a response that is not a success.
    static Error DecodeError(const WireResponse& response);

    // Business days: the paths, the requests, the answers and their decoding. `/v1/day/settle`
    // settles a day the service opened, by its "dayId".
    static constexpr const char* kDayStart = "/v1/day/start";
    static constexpr const char* kDayCheckpoint = "/v1/day/checkpoint";
    static constexpr const char* kDayCurrent = "/v1/day/current";
    static constexpr const char* kDayAbandon = "/v1/day/abandon";
    static std::string DayStartRequest(const std::string& operationId, bool boost);
    static Result<std::string> DayCheckpointRequest(const std::string& dayId, int64_t seq,
                                                    const std::string& state);
    static std::string DayAbandonRequest(const std::string& dayId);
    static std::string Encode(const DaySettleRequest& request);
    static std::string Encode(const DayStarted& started);
    static std::string Encode(const CurrentDay& current);
    static std::string Encode(const DayCheckpoint& checkpoint);
    static std::string Encode(const DayAbandoned& abandoned);
    static std::string Encode(const DaySettled& settled);
    static Result<DayStarted> DecodeDayStarted(const WireResponse& response);
    static Result<CurrentDay> DecodeCurrentDay(const WireResponse& response);
    static Result<DayCheckpoint> DecodeDayCheckpoint(const WireResponse& response);
    static Result<DayAbandoned> DecodeDayAbandoned(const WireResponse& response);
    static Result<DaySettled> DecodeDaySettled(const WireResponse& response);
    /// Repair levels as the day answers carry them: a JSON object of skill number to level.
    static std::string EncodeLevels(const RepairLevels& levels);
    static Result<RepairLevels> DecodeLevels(const std::string& text);
};

}  // namespace service
