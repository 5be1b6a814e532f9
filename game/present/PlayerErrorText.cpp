#include "game/present/PlayerErrorText.h"

#include <string_view>
#include <utility>

namespace {

struct Sentence {
    std::string_view code;
    const char* text;
};

// The codes a player can meet, each with what happened and the way on. A code missing here gets the
// last line of PlayerErrorText.
constexpr Sentence kSentences[] = {
    {service::errc::kUnreachable, "서버에 연결하지 못했습니다.\n인터넷 연결을 확인한 뒤 다시 시도해 주세요."},
    {service::errc::kBadAnswer, "서버의 응답을 알아보지 못했습니다.\n잠시 후 다시 시도해 주세요."},
    {service::errc::kUnavailable, "게임 서버가 준비되지 않았습니다.\n잠시 후 다시 시도해 주세요."},
    {service::errc::kStorage, "서버가 기록을 저장하지 못했습니다.\n잠시 후 다시 시도해 주세요."},
    {service::errc::kInternal, "서버에 문제가 생겼습니다.\n잠시 후 다시 시도해 주세요."},
    {service::errc::kUnauthorized, "서버와의 접속이 끊겼습니다.\n다시 시도해 주세요."},
    {service::errc::kTooManyRequests, "요청이 너무 잦습니다.\n잠시 기다린 뒤 다시 시도해 주세요."},
    {service::errc::kInsufficientFunds, "재화가 부족합니다."},
    {service::errc::kBalanceLimit, "더 보관할 수 없습니다.\n먼저 사용한 뒤 다시 받아 주세요."},
    {service::errc::kLimitReached, "오늘은 더 받을 수 없습니다.\n내일 다시 와 주세요."},
    {service::errc::kNoFill, "지금 보여 드릴 광고가 없습니다.\n잠시 후 다시 시도해 주세요."},
    {service::errc::kConflict, "기록이 서버와 맞지 않습니다.\n다시 시도해 주세요."},
    {"bad_title_data", "게임 데이터를 읽지 못했습니다.\n게임을 최신 버전으로 업데이트해 주세요."},
    {"bad_record", "저장된 기록을 읽지 못했습니다.\n다시 시도해도 안 되면 문의해 주세요."},
};

}  // namespace

std::string PlayerErrorText(const service::Error& error) {
    for (const Sentence& s : kSentences) {
        if (error.code == s.code) {
            return s.text;
        }
    }
    return "서버와 통신하지 못했습니다.\n잠시 후 다시 시도해 주세요.";
}

service::Error ProbeAnswerError(int status, std::string detail) {
    const char* code = status == 503   ? service::errc::kUnavailable
                       : status == 429 ? service::errc::kTooManyRequests
                                       : service::errc::kInternal;
    return service::Error{code, std::move(detail)};
}
