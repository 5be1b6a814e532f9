// What the player reads for a failed backend call: Korean with a way on, never the code or the
// transport's English detail.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/present/PlayerErrorText.h"

namespace {

bool HasLatinLetter(const std::string& text) {
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            return true;
        }
    }
    return false;
}

TEST(PlayerErrorText, EveryCodeReadsAsKoreanWithAWayOnAndNoDetail) {
    namespace errc = service::errc;
    const struct {
        const char* code;
        const char* says;  // a part of the sentence that tells this case from the others
    } cases[] = {
        {errc::kUnreachable, "인터넷 연결을 확인"},
        {errc::kBadAnswer, "응답"},
        {errc::kUnavailable, "준비되지 않았습니다"},
        {errc::kStorage, "저장하지 못했습니다"},
        {errc::kInternal, "서버에 문제가"},
        {errc::kUnauthorized, "접속이 끊겼습니다"},
        {errc::kTooManyRequests, "잠시 기다린 뒤"},
        {errc::kInsufficientFunds, "부족합니다"},
        {errc::kBalanceLimit, "보관할 수 없습니다"},
        {errc::kLimitReached, "내일"},
        {errc::kNoFill, "광고가 없습니다"},
        {errc::kConflict, "맞지 않습니다"},
        {"bad_title_data", "업데이트"},
        {"bad_record", "기록을 읽지 못했습니다"},
        // Codes the game has no sentence of its own for.
        {errc::kBadRequest, "통신하지 못했습니다"},
        {"something_new", "통신하지 못했습니다"},
        {"", "통신하지 못했습니다"},
    };
    const std::string detail = "cannot reach the backend at http://127.0.0.1:18477: Connection refused";
    for (const auto& c : cases) {
        const std::string text = PlayerErrorText(service::Error{c.code, detail});
        EXPECT_NE(text.find(c.says), std::string::npos) << c.code << ": " << text;
        EXPECT_FALSE(HasLatinLetter(text)) << c.code << ": " << text;
        EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << c.code;
        // Each is one or two short lines, the way on being the last.
        EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 1) << c.code << ": " << text;
        EXPECT_LE(text.size(), 120u) << c.code << ": " << text;
    }
}

TEST(PlayerErrorText, AProbeAnsweredWithAnErrorStatusKeepsItsBodyForTheLog) {
    const struct {
        int status;
        const char* code;
    } cases[] = {{503, service::errc::kUnavailable},
                 {429, service::errc::kTooManyRequests},
                 {500, service::errc::kInternal},
                 {404, service::errc::kInternal}};
    for (const auto& c : cases) {
        const service::Error error = ProbeAnswerError(c.status, "database is locked");
        EXPECT_EQ(error.code, c.code) << c.status;
        EXPECT_EQ(error.message, "database is locked") << c.status;
    }
}

}  // namespace
