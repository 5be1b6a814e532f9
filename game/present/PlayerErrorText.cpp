/*
 * Turns backend error codes into text for the player: a search through a constant table gives a
 * string-table key, and Tr turns the key into the sentence. ProbeAnswerError builds errors from
 * HTTP statuses, using only codes that the table holds.
 */
#include "game/present/PlayerErrorText.h"

#include <string_view>
#include <utility>
#include "game/present/lang/Strings.h"

namespace {

struct Sentence {
    // A view, so the comparison in PlayerErrorText is by content and not by pointer.
    std::string_view code;
    const char* key;  // of the string tables
};

// The codes a player can meet, each with what happened and the way on. A code missing here gets the
// last line of PlayerErrorText.
constexpr Sentence kSentences[] = {
    {service::errc::kUnreachable, "error.unreachable"},
    {service::errc::kBadAnswer, "error.bad_answer"},
    {service::errc::kUnavailable, "error.unavailable"},
    {service::errc::kStorage, "error.storage"},
    {service::errc::kInternal, "error.internal"},
    {service::errc::kUnauthorized, "error.unauthorized"},
    {service::errc::kTooManyRequests, "error.too_many_requests"},
    {service::errc::kInsufficientFunds, "error.insufficient_funds"},
    {service::errc::kBalanceLimit, "error.balance_limit"},
    {service::errc::kLimitReached, "error.limit_reached"},
    {service::errc::kNoFill, "error.no_fill"},
    {service::errc::kConflict, "error.conflict"},
    {"bad_title_data", "error.bad_title_data"},
    {"bad_record", "error.bad_record"},
};

}  // namespace

std::string PlayerErrorText(const service::Error& error) {
    for (const Sentence& s : kSentences) {
        if (error.code == s.code) {
            return Tr(s.key);
        }
    }
    return Tr("error.other");
}

service::Error ProbeAnswerError(int status, std::string detail) {
    // Every other status lands on kInternal, so 404 and 500 read the same, and so does a 200 whose
    // body was not the expected one.
    const char* code = status == 503   ? service::errc::kUnavailable
                       : status == 429 ? service::errc::kTooManyRequests
                                       : service::errc::kInternal;
    return service::Error{code, std::move(detail)};
}
