/*
 * Turns typed requests, answers and errors into JSON text and reads that text back, so each member
 * name here is a contract between an encoder and its decoder, and the two have to change together.
 * Encoders build a JSON tree and print it. Response decoders go through one helper that checks the
 * status, parses the body and turns a JSON failure into a bad-answer result, so callers get a
 * Result rather than a JSON exception. Error reports take the same route in reverse: a code picks
 * the HTTP status on the way out, and the body gives the code back on the way in. Nothing is
 * remembered between calls, so their order does not matter.
 */
#include "service/api/Protocol.h"

#include <fmt/format.h>

#include <charconv>

#include <nlohmann/json.hpp>

#include "service/util/Base64.h"

namespace service {

namespace {

using nlohmann::json;

// Answers hold only text that arrived as JSON, so replacing never changes them; it only keeps a
// broken byte from turning an answer into an exception.
std::string Dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Runs `read` on the parsed body of a 200 response; any other status, 0 included, is handed to
// DecodeError instead. `read` can use at() and get() without checks, because a missing member or a
// wrong type throws a json::exception that is caught here. Only that family is caught, so a reader
// that refuses a value for its own reasons must throw one of them too.
template <typename T, typename Read>
Result<T> DecodeWith(const WireResponse& response, Read read) {
    if (response.status != 200) {
        return Result<T>::Failure(Protocol::DecodeError(response));
    }
    // Parsing and reading share the try block, so malformed JSON and well-formed JSON of the wrong
    // shape both end as kBadAnswer.
    try {
        return Result<T>::Success(read(json::parse(response.body)));
    } catch (const json::exception& e) {
        return Result<T>::Failure(errc::kBadAnswer, fmt::format("the answer did not decode: {}", e.what()));
    }
}

// Copies a JSON object whose values must all be strings; a number or null among them throws and
// fails the whole decode rather than being skipped. Parsed object keys are unique, so emplace
// drops nothing.
std::map<std::string, std::string> ReadStringMap(const json& value) {
    std::map<std::string, std::string> map;
    for (const auto& [key, item] : value.items()) {
        map.emplace(key, item.get<std::string>());
    }
    return map;
}

}  // namespace

// Several codes share a status: 409 stands for insufficient funds, a balance limit, a conflict, a
// reached limit and a refused payout. The status therefore cannot be turned back into a code,
// which is why the code also travels in the body.
int Protocol::StatusFor(const std::string& code) {
    // Built once, on the first call, and only read afterwards; the language makes that first
    // initialisation safe across threads.
    static const std::map<std::string, int> kStatus = {
        {errc::kBadRequest, 400},       {errc::kInvalidArgument, 400},   {errc::kLimitExceeded, 400},
        {errc::kPayloadTooLarge, 413},  {errc::kUnauthorized, 401},      {errc::kNotFound, 404},
        {errc::kMethodNotAllowed, 405}, {errc::kInsufficientFunds, 409}, {errc::kBalanceLimit, 409},
        {errc::kStorage, 500},          {errc::kInternal, 500},          {errc::kUnavailable, 503},
        {errc::kNoFill, 404},           {errc::kConflict, 409},          {errc::kTooManyRequests, 429},
        {errc::kLimitReached, 409},     {errc::kPayoutRefused, 409},
    };
    auto found = kStatus.find(code);
    // A code missing from the table is answered as 500, so a new error code that should show as
    // anything else needs its own entry.
    return found == kStatus.end() ? 500 : found->second;
}

// Writes the {"error":{"code","message"}} shape that DecodeError looks for. The retry delay is set
// on the response itself and is not part of the JSON.
WireResponse Protocol::ErrorResponse(const Error& error) {
    json body = {{"error", {{"code", error.code}, {"message", error.message}}}};
    return WireResponse{StatusFor(error.code), Dump(body), {}, error.retryAfterSeconds};
}

std::string Protocol::LoginRequest(const std::string& customId, const std::string& secret,
                                   bool createAccount) {
    return Dump(json{{"customId", customId}, {"secret", secret}, {"createAccount", createAccount}});
}

std::string Protocol::PlayerDataGetRequest(const std::vector<std::string>& keys) {
    return Dump(json{{"keys", keys}});
}

// Prints with the strict dump() instead of Dump: invalid UTF-8 throws a type_error here and the
// update is refused. Replacing the broken bytes would send data that differs from what the caller
// passed in, without telling anyone.
Result<std::string> Protocol::PlayerDataUpdateRequest(const PlayerDataMap& data) {
    try {
        return Result<std::string>::Success(json{{"data", data}}.dump());
    } catch (const json::type_error&) {
        return Result<std::string>::Failure(errc::kInvalidArgument,
                                            "a player-data key or value is not valid UTF-8");
    }
}

// The kind decides which extra member goes along: the skill for RepairTarget, the day for
// Attendance, the view for TradeAdvert. For other kinds these request fields are left out,
// whatever they hold.
std::string Protocol::Encode(const PurchaseRequest& request) {
    json body = {{"operationId", request.operationId}, {"kind", PurchaseKindName(request.kind)}};
    if (request.kind == PurchaseKind::RepairTarget) {
        body["skill"] = request.skill;
    }
    if (request.kind == PurchaseKind::Attendance) {
        body["day"] = request.day;
    }
    if (request.kind == PurchaseKind::TradeAdvert) {
        body["viewId"] = request.viewId;
    }
    return Dump(body);
}

std::string Protocol::AdvertLoadRequest(const std::string& format, const std::string& unit) {
    return Dump(json{{"format", format}, {"unit", unit}});
}

std::string Protocol::AdvertReportRequest(const std::string& viewId, const std::string& outcome) {
    return Dump(json{{"viewId", viewId}, {"outcome", outcome}});
}

std::string Protocol::AdvertClaimRequest(const std::string& viewId) {
    return Dump(json{{"viewId", viewId}});
}

std::string Protocol::Encode(const LoginAnswer& answer) {
    return Dump(json{{"ticket", answer.ticket},
                     {"playerId", answer.playerId},
                     {"newlyCreated", answer.newlyCreated},
                     {"expiresAt", answer.expiresAt}});
}

std::string Protocol::EncodeTitleData(const TitleDataMap& data) {
    return Dump(json{{"data", data}});
}

std::string Protocol::EncodePlayerData(const PlayerDataMap& data) {
    // Written value by value rather than through one JSON tree of all of them: a player's whole
    // data can be a megabyte, and the answer then holds one copy of it instead of three.
    std::string out = "{\"data\":{";
    // The comma goes in front of every entry but the first, so no trailing comma can appear and an
    // empty map gives {"data":{}}.
    bool first = true;
    for (const auto& [key, value] : data) {
        if (!first) {
            out += ',';
        }
        first = false;
        // Key and value each pass through Dump as JSON strings, which adds the quotes and escapes;
        // a value x"y comes out as "x\"y". Appending the raw text would break the document at the
        // first quote or line break.
        out += Dump(json(key));
        out += ':';
        out += Dump(json(value));
    }
    out += "}}";
    return out;
}

std::string Protocol::Encode(const UpdateAnswer& answer) {
    return Dump(json{{"updatedKeys", answer.updatedKeys}});
}

std::string Protocol::Encode(const Inventory& inventory) {
    // Starts as an object because a default json value is null: an empty inventory has to print as
    // {} and not as null.
    json currencies = json::object();
    for (const auto& [code, entry] : inventory.currencies) {
        json item = {{"balance", entry.balance}};
        // A currency that does not recharge has no "recharge" member at all, and DecodeInventory
        // reads that absence as an empty optional.
        if (entry.recharge) {
            item["recharge"] = {{"max", entry.recharge->max},
                                {"intervalSeconds", entry.recharge->intervalSeconds},
                                {"secondsToNext", entry.recharge->secondsToNext}};
        }
        currencies[code] = std::move(item);
    }
    return Dump(json{{"currencies", std::move(currencies)}});
}

std::string Protocol::Encode(const CurrencyChange& change) {
    return Dump(json{{"code", change.code}, {"change", change.change}, {"balance", change.balance}});
}

// Members that do not apply to the purchase are left out rather than sent as null, since
// ReadPurchaseAnswer takes a missing member as unset but would fail on a null one.
std::string Protocol::Encode(const PurchaseAnswer& answer) {
    json body = {{"operationId", answer.operationId},
                 {"kind", PurchaseKindName(answer.kind)},
                 {"repeated", answer.repeated},
                 {"changes", answer.changes},
                 {"balances", answer.balances}};
    // Pairs each member name with the address of its field, so one loop handles them all.
    // ReadPurchaseAnswer has the matching table, and a new optional number has to be added to
    // both.
    const std::pair<const char*, const std::optional<int64_t>*> optional[] = {{"skill", &answer.skill},
                                                                              {"level", &answer.level},
                                                                              {"usesLeft", &answer.usesLeft},
                                                                              {"day", &answer.day}};
    for (const auto& [name, value] : optional) {
        // Tests whether the optional is set, not the number in it, so a usesLeft of 0 is still
        // sent.
        if (*value) {
            body[name] = **value;
        }
    }
    if (!answer.levels.empty()) {
        json levels = json::object();
        for (const auto& [skill, level] : answer.levels) {
            // JSON object keys are text, so the index is written in decimal: skill 12 at level 3
            // gives "levels":{"12":3}. Handing the number-keyed map straight to the library would
            // produce an array of pairs, which the reader does not accept.
            levels[std::to_string(skill)] = level;
        }
        body["levels"] = std::move(levels);
    }
    return Dump(body);
}

// The image is raw bytes, which need not be valid UTF-8, and Dump would replace the broken ones.
// Base64 carries them through JSON unchanged, and DecodeAdvertView undoes it.
std::string Protocol::Encode(const AdvertView& view) {
    return Dump(json{{"viewId", view.viewId},
                     {"format", view.format},
                     {"cardId", view.cardId},
                     {"title", view.title},
                     {"text", view.text},
                     {"image", Base64Encode(view.image)},
                     {"countdownSeconds", view.countdownSeconds},
                     {"skipSeconds", view.skipSeconds}});
}

std::string Protocol::EncodeLoggedOut() {
    return Dump(json{{"loggedOut", true}});
}

std::string Protocol::EncodeReported() {
    return Dump(json{{"reported", true}});
}

Result<LoginAnswer> Protocol::DecodeLogin(const WireResponse& response) {
    return DecodeWith<LoginAnswer>(response, [](const json& body) {
        // The values fill LoginAnswer by position, so their order must follow the struct's
        // declaration. Ticket and player id are both strings, and swapping them would still
        // compile.
        return LoginAnswer{body.at("ticket").get<std::string>(), body.at("playerId").get<std::string>(),
                           body.at("newlyCreated").get<bool>(), body.at("expiresAt").get<int64_t>()};
    });
}

Result<TitleDataMap> Protocol::DecodeTitleData(const WireResponse& response) {
    return DecodeWith<TitleDataMap>(response,
                                    [](const json& body) { return ReadStringMap(body.at("data")); });
}

Result<PlayerDataMap> Protocol::DecodePlayerData(const WireResponse& response) {
    return DecodeWith<PlayerDataMap>(response,
                                     [](const json& body) { return ReadStringMap(body.at("data")); });
}

// The count is read only to prove that the body is an update answer; a missing or non-numeric one
// fails the decode, and the number itself is dropped.
Result<Done> Protocol::DecodeUpdate(const WireResponse& response) {
    return DecodeWith<Done>(response, [](const json& body) {
        body.at("updatedKeys").get<int64_t>();
        return Done{};
    });
}

Result<Inventory> Protocol::DecodeInventory(const WireResponse& response) {
    return DecodeWith<Inventory>(response, [](const json& body) {
        Inventory inventory;
        for (const auto& [code, item] : body.at("currencies").items()) {
            CurrencyBalance entry{item.at("balance").get<int64_t>(), std::nullopt};
            // find() is used because the member is optional. Once "recharge" is present, its three
            // numbers are all required, and a missing one fails the whole inventory.
            if (auto recharge = item.find("recharge"); recharge != item.end()) {
                entry.recharge = RechargeState{recharge->at("max").get<int64_t>(),
                                               recharge->at("intervalSeconds").get<int64_t>(),
                                               recharge->at("secondsToNext").get<int64_t>()};
            }
            inventory.currencies.emplace(code, entry);
        }
        return inventory;
    });
}

Result<CurrencyChange> Protocol::DecodeCurrencyChange(const WireResponse& response) {
    return DecodeWith<CurrencyChange>(response, [](const json& body) {
        return CurrencyChange{body.at("code").get<std::string>(), body.at("change").get<int64_t>(),
                              body.at("balance").get<int64_t>()};
    });
}

namespace {

// Reads the body of a purchase answer for both DecodePurchase and DecodePurchaseAnswer. It reports
// refusals by throwing, and relies on DecodeWith to turn them into a failed Result.
PurchaseAnswer ReadPurchaseAnswer(const json& body) {
    PurchaseAnswer answer;
    answer.operationId = body.at("operationId").get<std::string>();
    auto kind = PurchaseKindFromName(body.at("kind").get<std::string>());
    // A kind name that is not recognised fails the decode instead of falling back to some default
    // kind. other_error derives from json::exception, so DecodeWith catches it like a parse error.
    if (!kind) {
        throw json::other_error::create(501, "unknown purchase kind", &body);
    }
    answer.kind = *kind;
    answer.repeated = body.at("repeated").get<bool>();
    answer.changes = body.at("changes").get<std::map<std::string, int64_t>>();
    answer.balances = body.at("balances").get<std::map<std::string, int64_t>>();
    const std::pair<const char*, std::optional<int64_t>*> optional[] = {{"skill", &answer.skill},
                                                                        {"level", &answer.level},
                                                                        {"usesLeft", &answer.usesLeft},
                                                                        {"day", &answer.day}};
    for (const auto& [name, value] : optional) {
        // An absent member leaves its optional empty, while one that is present must be a number.
        if (auto found = body.find(name); found != body.end()) {
            *value = found->get<int64_t>();
        }
    }
    if (auto levels = body.find("levels"); levels != body.end()) {
        for (const auto& [skill, level] : levels->items()) {
            int64_t index = 0;
            auto [end, ec] = std::from_chars(skill.data(), skill.data() + skill.size(), index);
            // Both tests are needed. from_chars reports an error for "" or a number too large for
            // the index, but for "12x" it succeeds with 12 and stops at the x, which only the end
            // pointer reveals.
            if (ec != std::errc() || end != skill.data() + skill.size()) {
                throw json::other_error::create(501, "a repair level's key is not a skill index", &body);
            }
            answer.levels[index] = level.get<int64_t>();
        }
    }
    return answer;
}

}  // namespace

Result<PurchaseAnswer> Protocol::DecodePurchase(const WireResponse& response) {
    return DecodeWith<PurchaseAnswer>(response, ReadPurchaseAnswer);
}

// Decodes a bare body that comes without a response. Wrapping it as a 200 sends it through the
// same reader and the same failure handling as DecodePurchase.
Result<PurchaseAnswer> Protocol::DecodePurchaseAnswer(const std::string& body) {
    return DecodeWith<PurchaseAnswer>(WireResponse{200, body}, ReadPurchaseAnswer);
}

// Decodes in two steps: DecodeWith fills the view with the image still as text, then the base64 is
// undone outside it. Base64Decode signals bad input by an empty result and not by a JSON
// exception, so that case needs its own failure.
Result<AdvertView> Protocol::DecodeAdvertView(const WireResponse& response) {
    auto decoded = DecodeWith<AdvertView>(response, [](const json& body) {
        AdvertView view;
        view.viewId = body.at("viewId").get<std::string>();
        view.format = body.at("format").get<std::string>();
        view.cardId = body.at("cardId").get<std::string>();
        view.title = body.at("title").get<std::string>();
        view.text = body.at("text").get<std::string>();
        view.image = body.at("image").get<std::string>();  // still base64 here
        view.countdownSeconds = body.at("countdownSeconds").get<double>();
        view.skipSeconds = body.at("skipSeconds").get<double>();
        return view;
    });
    if (!decoded.ok) {
        return decoded;
    }
    auto image = Base64Decode(decoded.value.image);
    if (!image) {
        return Result<AdvertView>::Failure(errc::kBadAnswer, "the card image is not base64");
    }
    // Replaces the base64 text with the decoded bytes in the same field, so callers only ever
    // receive the raw image.
    decoded.value.image = std::move(*image);
    return decoded;
}

// Checks that "reported" is present and a boolean; its value is not looked at, as EncodeReported
// writes nothing but true. DecodeLoggedOut works the same way.
Result<Done> Protocol::DecodeReported(const WireResponse& response) {
    return DecodeWith<Done>(response, [](const json& body) {
        body.at("reported").get<bool>();
        return Done{};
    });
}

Result<Done> Protocol::DecodeLoggedOut(const WireResponse& response) {
    return DecodeWith<Done>(response, [](const json& body) {
        body.at("loggedOut").get<bool>();
        return Done{};
    });
}

// Turns any response that is not a 200 into an Error. The code comes from the body's report when
// there is one, and the HTTP status appears only in the fallback message.
Error Protocol::DecodeError(const WireResponse& response) {
    // 0 is not an HTTP status; here it marks a request that got no answer, and the body then
    // serves as the message. It is tested first because that text is not expected to be a JSON
    // report.
    if (response.status == 0) {
        return Error{errc::kUnreachable, response.body};
    }
    try {
        json body = json::parse(response.body);
        const json& error = body.at("error");
        return Error{error.at("code").get<std::string>(), error.at("message").get<std::string>()};
    } catch (const json::exception&) {
        // Reached when the body is not JSON or lacks the report, such as an HTML error page from a
        // proxy. The message keeps the status and at most the first 200 bytes of the body, so a
        // large page does not end up whole in an error.
        return Error{errc::kBadAnswer, fmt::format("HTTP {} without an error report: {}", response.status,
                                                   response.body.substr(0, 200))};
    }
}

// --- Business days ---

namespace {

// Writes levels as an object with decimal keys, as the purchase answer does, but an empty map is
// kept as {} because ReadLevels' callers require the member to be there.
json LevelsJson(const RepairLevels& levels) {
    json object = json::object();
    for (const auto& [skill, level] : levels) {
        object[std::to_string(skill)] = level;
    }
    return object;
}

// The inverse of LevelsJson. A key has to be a whole number that fits an int: "7" is accepted,
// while "7a" and, with a 32-bit int, "3000000000" throw. One bad key rejects all the levels, so a
// caller never gets a partial set.
RepairLevels ReadLevels(const json& object) {
    RepairLevels levels;
    for (const auto& [key, level] : object.items()) {
        int skill = 0;
        auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), skill);
        if (key.empty() || ec != std::errc() || ptr != key.data() + key.size()) {
            throw json::other_error::create(501, "a repair level's key is not a skill number", &object);
        }
        levels[skill] = level.get<int64_t>();
    }
    return levels;
}

OpenDay ReadOpenDay(const json& body) {
    OpenDay day;
    day.dayId = body.at("dayId").get<std::string>();
    day.startedAt = body.at("startedAt").get<int64_t>();
    day.boost = body.at("boost").get<bool>();
    // Read as unsigned 64-bit to match how it is written. The library keeps integers above the
    // signed range exact, so a seed of 18446744073709551615 survives the trip; going through a
    // double would round it.
    day.seed = body.at("seed").get<uint64_t>();
    day.levels = ReadLevels(body.at("levels"));
    day.seq = body.at("seq").get<int64_t>();
    // "state" must be present but may be null, which means that the day has no state yet. That
    // keeps a day without state apart from one whose state is an empty string.
    if (const json& state = body.at("state"); !state.is_null()) {
        day.state = state.get<std::string>();
    }
    return day;
}

}  // namespace

std::string Protocol::DayStartRequest(const std::string& operationId, bool boost) {
    return Dump(json{{"operationId", operationId}, {"boost", boost}});
}

// Strict like PlayerDataUpdateRequest: a state with broken UTF-8 is refused before anything is
// sent, because a checkpoint with replaced characters would no longer be the state the caller
// handed over.
Result<std::string> Protocol::DayCheckpointRequest(const std::string& dayId, int64_t seq,
                                                   const std::string& state) {
    try {
        return Result<std::string>::Success(json{{"dayId", dayId}, {"seq", seq}, {"state", state}}.dump());
    } catch (const json::type_error&) {
        return Result<std::string>::Failure(errc::kInvalidArgument, "the day's state is not valid UTF-8");
    }
}

std::string Protocol::DayAbandonRequest(const std::string& dayId) {
    return Dump(json{{"dayId", dayId}});
}

std::string Protocol::Encode(const DaySettleRequest& request) {
    json body = {{"dayId", request.dayId}, {"payout", request.payout}, {"triple", request.triple}};
    // The advert view is named only when the payout is to be tripled; "triple" itself is sent
    // either way.
    if (request.triple) {
        body["viewId"] = request.viewId;
    }
    return Dump(body);
}

std::string Protocol::Encode(const DayStarted& started) {
    return Dump(json{{"dayId", started.dayId},
                     {"operationId", started.operationId},
                     {"repeated", started.repeated},
                     {"changes", started.changes},
                     {"balances", started.balances},
                     {"startedAt", started.startedAt},
                     {"boost", started.boost},
                     {"tutorial", started.tutorial},
                     {"seed", started.seed},
                     {"levels", LevelsJson(started.levels)}});
}

// Without an open day the member is still written, as {"day":null}. DecodeCurrentDay needs it:
// null there means that no day is open, while a missing "day" is a bad answer.
std::string Protocol::Encode(const CurrentDay& current) {
    if (!current.day) {
        return Dump(json{{"day", nullptr}});
    }
    const OpenDay& day = *current.day;
    // Both branches for the state are wrapped in json because a conditional expression needs one
    // common type, and a string and nullptr have none that fits.
    return Dump(json{{"day",
                      {{"dayId", day.dayId},
                       {"startedAt", day.startedAt},
                       {"boost", day.boost},
                       {"seed", day.seed},
                       {"levels", LevelsJson(day.levels)},
                       {"seq", day.seq},
                       {"state", day.state ? json(*day.state) : json(nullptr)}}}});
}

std::string Protocol::Encode(const DayCheckpoint& checkpoint) {
    return Dump(json{{"dayId", checkpoint.dayId}, {"seq", checkpoint.seq}, {"stored", checkpoint.stored}});
}

// The constant "abandoned" member marks what kind of answer this is; DecodeDayAbandoned refuses a
// body without it.
std::string Protocol::Encode(const DayAbandoned& abandoned) {
    return Dump(json{{"dayId", abandoned.dayId}, {"abandoned", true}});
}

std::string Protocol::Encode(const DaySettled& settled) {
    return Dump(json{{"dayId", settled.dayId},
                     {"code", settled.code},
                     {"change", settled.change},
                     {"balance", settled.balance},
                     {"repeated", settled.repeated},
                     {"triple", settled.triple}});
}

// All members but "tutorial" are required, so an answer lacking its seed or levels fails as a
// whole rather than starting a day from default values.
Result<DayStarted> Protocol::DecodeDayStarted(const WireResponse& response) {
    return DecodeWith<DayStarted>(response, [](const json& body) {
        DayStarted started;
        started.dayId = body.at("dayId").get<std::string>();
        started.operationId = body.at("operationId").get<std::string>();
        started.repeated = body.at("repeated").get<bool>();
        started.changes = body.at("changes").get<std::map<std::string, int64_t>>();
        started.balances = body.at("balances").get<std::map<std::string, int64_t>>();
        started.startedAt = body.at("startedAt").get<int64_t>();
        started.boost = body.at("boost").get<bool>();
        // Answers stored before the guided day was known carry no such member.
        started.tutorial = body.value("tutorial", false);
        started.seed = body.at("seed").get<uint64_t>();
        started.levels = ReadLevels(body.at("levels"));
        return started;
    });
}

Result<CurrentDay> Protocol::DecodeCurrentDay(const WireResponse& response) {
    return DecodeWith<CurrentDay>(response, [](const json& body) {
        CurrentDay current;
        if (const json& day = body.at("day"); !day.is_null()) {
            current.day = ReadOpenDay(day);
        }
        return current;
    });
}

Result<DayCheckpoint> Protocol::DecodeDayCheckpoint(const WireResponse& response) {
    return DecodeWith<DayCheckpoint>(response, [](const json& body) {
        return DayCheckpoint{body.at("dayId").get<std::string>(), body.at("seq").get<int64_t>(),
                             body.at("stored").get<bool>()};
    });
}

Result<DayAbandoned> Protocol::DecodeDayAbandoned(const WireResponse& response) {
    return DecodeWith<DayAbandoned>(response, [](const json& body) {
        body.at("abandoned").get<bool>();
        return DayAbandoned{body.at("dayId").get<std::string>()};
    });
}

Result<DaySettled> Protocol::DecodeDaySettled(const WireResponse& response) {
    return DecodeWith<DaySettled>(response, [](const json& body) {
        // Filled by position, so the order must match DaySettled's fields. Change and balance
        // share a type, as do repeated and triple, and the compiler would not notice a swap.
        return DaySettled{body.at("dayId").get<std::string>(), body.at("code").get<std::string>(),
                          body.at("change").get<int64_t>(),    body.at("balance").get<int64_t>(),
                          body.at("repeated").get<bool>(),     body.at("triple").get<bool>()};
    });
}

// Gives the bare levels object with no member around it, such as {"2":5} for skill 2 at level 5.
// DecodeLevels reads exactly this form, and {} gives back an empty map.
std::string Protocol::EncodeLevels(const RepairLevels& levels) {
    return Dump(LevelsJson(levels));
}

// Works on plain text with no status to check, so it does its own catching instead of using
// DecodeWith. std::exception covers both malformed JSON and the bad keys that ReadLevels throws
// on.
Result<RepairLevels> Protocol::DecodeLevels(const std::string& text) {
    try {
        return Result<RepairLevels>::Success(ReadLevels(json::parse(text)));
    } catch (const std::exception& e) {
        return Result<RepairLevels>::Failure(errc::kBadAnswer,
                                             fmt::format("the repair levels did not decode: {}", e.what()));
    }
}

}  // namespace service
