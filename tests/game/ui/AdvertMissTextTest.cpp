// What the player reads when an advert brought no reward: the reason, and when to come back.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/economy/AdvertMissText.h"

namespace {

using Miss = ADManager::Miss;

TEST(AdvertMissText, EachReasonReadsDifferentlyWithAWayOn) {
    const struct {
        Miss why;
        const char* says;  // what tells this reason from the others
    } cases[] = {
        {Miss::Closed, "끝까지 보면"}, {Miss::NoFill, "광고가 없어요"},     {Miss::Offline, "연결을 확인"},
        {Miss::Limit, "내일 다시"},    {Miss::Failed, "불러오지 못했어요"},
    };
    std::set<std::string> seen;
    for (const auto& c : cases) {
        const std::string text = AdvertMissText(c.why, 0);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), std::size(cases));
}

// The cooldown names the time the service holds, rounded up to the whole second so that the moment
// named has passed when the player comes back.
TEST(AdvertMissText, TheCooldownNamesTheTimeLeftInMinutesAndSeconds) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0.2f, "다음 광고는 1초 뒤에 볼 수 있어요."},  {45, "다음 광고는 45초 뒤에 볼 수 있어요."},
        {59.5f, "다음 광고는 1분 뒤에 볼 수 있어요."}, {125, "다음 광고는 2분 5초 뒤에 볼 수 있어요."},
        {0, "다음 광고는 잠시 뒤에 볼 수 있어요."},    {-3, "다음 광고는 잠시 뒤에 볼 수 있어요."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdvertMissText(Miss::Cooldown, c.seconds), c.text) << c.seconds;
    }
}

}  // namespace
