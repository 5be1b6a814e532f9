#include "game/economy/AdvertMissText.h"

#include <cmath>

#include "engine/text/NetFormat.h"

namespace {

/// "2분 5초", "40초", "3분": the whole seconds, rounded up so that the moment named has passed.
std::string Later(float seconds) {
    const long long whole = static_cast<long long>(std::ceil(seconds));
    const long long minutes = whole / 60;
    const long long rest = whole % 60;
    if (minutes == 0) {
        return engine::Format("{0}초", rest);
    }
    return rest == 0 ? engine::Format("{0}분", minutes) : engine::Format("{0}분 {1}초", minutes, rest);
}

}  // namespace

std::string AdvertMissText(ADManager::Miss why, float secondsLeft) {
    using Miss = ADManager::Miss;
    switch (why) {
        case Miss::Closed:
            return "광고를 끝까지 보면 보상을 받아요.";
        case Miss::NoFill:
            return "지금은 보여 드릴 광고가 없어요.\n잠시 후 다시 눌러 주세요.";
        case Miss::Offline:
            return "인터넷에 연결되어 있지 않아요.\n연결을 확인한 뒤 다시 눌러 주세요.";
        case Miss::Cooldown:
            if (secondsLeft > 0) {
                return engine::Format("다음 광고는 {0} 뒤에 볼 수 있어요.", Later(secondsLeft));
            }
            return "다음 광고는 잠시 뒤에 볼 수 있어요.";
        case Miss::Limit:
            return "오늘 볼 수 있는 광고를 모두 봤어요.\n내일 다시 와 주세요.";
        case Miss::Failed:
            break;
    }
    return "광고를 불러오지 못했어요.\n잠시 후 다시 눌러 주세요.";
}

std::string AdvertMissLabel(ADManager::Miss why) {
    using Miss = ADManager::Miss;
    switch (why) {
        case Miss::Closed:
            return {};
        case Miss::NoFill:
            return "광고 없음 · 잠시 후 다시";
        case Miss::Offline:
            return "연결 끊김 · 확인 후 다시";
        case Miss::Cooldown:
            return "잠시 후 다시";
        case Miss::Limit:
            return "내일 다시";
        case Miss::Failed:
            break;
    }
    return "불러오지 못함 · 잠시 후 다시";
}
