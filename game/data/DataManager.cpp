/*
 * Turns the flat key-to-text map of the title data into typed tables and answers questions about
 * them. The checker first goes over the whole map and collects its complaints; Parse then walks
 * the same map table by table and returns the first failure as text, an empty text meaning
 * success. The tables are empty before that call, so code that reads them has to run after it.
 */
#include "game/data/DataManager.h"

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/text/NetFormat.h"
#include "game/data/TitleDataChecker.h"
#include "game/data/TitleDataParser.h"

namespace {

// Looks up `key`; on failure returns the error for a missing key.
const std::string* Entry(const DataManager::TitleDataMap& map, std::string_view key, std::string& err) {
    // The result points into `map`, so it is good only while the map lives; `err` is written only
    // on a miss.
    auto it = map.find(std::string(key));
    if (it == map.end()) {
        err = std::string(key) + ": missing";
        return nullptr;
    }
    return &it->second;
}

std::string WithKey(std::string_view key, const std::string& err) {
    return std::string(key) + ": " + err;
}

}  // namespace

bool DataManager::OnSetData(const TitleDataMap& titleData) {
    if (isSetting) {
        return false;
    }
    // Set before any work, so a parse that fails also uses up the single attempt.
    isSetting = true;
    problems = CheckTitleData(titleData);
    for (const auto& p : problems) {
        engine::log::Error("Title data: " + p);
    }
    std::string stop = Parse(titleData);
    if (!stop.empty()) {
        engine::log::Error("Title data parsing stopped at " + stop);
        // The text is added only when the checker found nothing, so a stopped parse never leaves
        // `problems` empty and a failure is not listed twice.
        if (problems.empty()) {
            problems.push_back(stop);
        }
        return false;
    }
    // A complaint from the checker alone also answers false, even though parsing reached the end
    // and the tables are filled.
    return problems.empty();
}

std::string DataManager::Parse(const TitleDataMap& map) {
    using namespace TitleDataParser;
    std::string err;

    for (int i = 0; i < Labels::TitleSkillCount; ++i) {
        // The loop number is both the position of the key in the name table and the enum value the
        // row is stored under, so the two orders must agree. The loops below rely on the same
        // rule.
        auto key = Labels::TitleSkillNames[static_cast<size_t>(i)];
        const std::string* row = Entry(map, key, err);
        TitleSkill skill;
        if (!row)
            return err;
        if (err = ParseTitleSkill(*row, skill); !err.empty())
            return WithKey(key, err);
        title_SkillData[static_cast<Title_SkillLabel>(i)] = std::move(skill);
    }

    {
        const std::string* json = Entry(map, "TitleData", err);
        std::vector<TitleData> list;
        if (!json)
            return err;
        if (err = ParseTitleDataList(*json, list); !err.empty())
            return WithKey("TitleData", err);
        for (const auto& entry : list) {
            // The entry's own index becomes the key, whatever its place in the list; a repeated
            // index keeps its last entry.
            titleDatas[static_cast<Label_TitleData>(entry.index)] = entry.data;
        }
    }

    {
        const std::string* json = Entry(map, "Attendance", err);
        std::vector<::AttendanceData> list;
        if (!json)
            return err;
        if (err = ParseAttendanceList(*json, list); !err.empty())
            return WithKey("Attendance", err);
        for (auto& entry : list) {
            attendanceData[entry.day] = std::move(entry);
        }
    }

    if (auto box = map.find("DailyBox"); box != map.end()) {
        // Optional: the service checks it when it starts and refuses one that is unsound.
        nlohmann::json gift = nlohmann::json::parse(box->second, nullptr, false);
        if (gift.is_object()) {
            // An amount that is absent or not a number counts as 0, so {"gold": 500} gives 500, 0
            // and 0. Text that is not a JSON object leaves the box unset.
            auto amount = [&](const char* key) {
                auto found = gift.find(key);
                return found != gift.end() && found->is_number() ? engine::TruncateToInt(found->get<double>())
                                                                 : 0;
            };
            dailyBox = DailyGift{amount("gold"), amount("gem"), amount("gas")};
        }
    }

    for (int i = 0; i < Labels::BaseCount; ++i) {
        auto key = Labels::BaseNames[static_cast<size_t>(i)];
        const std::string* text = Entry(map, key, err);
        float value = 0;
        if (!text)
            return err;
        if (err = ParseBase(*text, value); !err.empty())
            return WithKey(key, err);
        inGame_BaseData[static_cast<InGame_BaseLabel>(i)] = value;
    }

    for (int i = 0; i < Labels::BurnCount; ++i) {
        auto key = Labels::BurnNames[static_cast<size_t>(i)];
        const std::string* row = Entry(map, key, err);
        Burn burn;
        if (!row)
            return err;
        if (err = ParseBurn(*row, burn); !err.empty())
            return WithKey(key, err);
        inGame_BurnData[static_cast<InGame_BurnLabel>(i)] = burn;
    }

    {
        const std::string* json = Entry(map, "PanData", err);
        std::vector<PanData> list;
        if (!json)
            return err;
        if (err = ParsePanDataList(*json, list); !err.empty())
            return WithKey("PanData", err);
        for (const auto& entry : list) {
            // The position class is stored as it came: the checker reports one outside 0 … 2, but
            // nothing here rejects it.
            panDatas[static_cast<Label_PanData>(entry.index)] = entry;
        }
    }

    for (int i = 0; i < Labels::GuestCount; ++i) {
        auto key = Labels::GuestNames[static_cast<size_t>(i)];
        const std::string* row = Entry(map, key, err);
        Guest guest;
        if (!row)
            return err;
        if (err = ParseGuest(*row, guest); !err.empty())
            return WithKey(key, err);
        inGame_GuestData[static_cast<InGame_GuestLabel>(i)] = std::move(guest);
    }

    for (int i = 0; i < Labels::CartSkillCount; ++i) {
        auto key = Labels::CartSkillNames[static_cast<size_t>(i)];
        const std::string* row = Entry(map, key, err);
        CartSkill skill;
        if (!row)
            return err;
        if (err = ParseCartSkill(*row, skill); !err.empty())
            return WithKey(key, err);
        inGame_CartSkillData[static_cast<InGame_CartSkillLabel>(i)] = std::move(skill);
    }
    return {};
}

bool DataManager::CheckFloaterData(const CartSkill& skill, bool isPlus) {
    // Goes by the row's own index, not its key. For index 21 only the benefit is a fraction and
    // for 19 only the drawback; a power of 0.15 there is shown as 15.
    switch (skill.index) {
        case 0:
        case 1:
        case 4:
        case 5:
        case 20:
            return true;
        case 21:
            return isPlus;
        case 19:
            return !isPlus;
        default:
            return false;
    }
}

bool DataManager::CheckFloaterData(const TitleSkill& skill) {
    // These are title-skill numbers, unrelated to the cart-skill numbers above.
    switch (skill.index) {
        case 1:
        case 2:
        case 4:
        case 9:
        case 10:
        case 12:
            return true;
        default:
            return false;
    }
}

bool DataManager::IsComplete() const {
    // Comparing sizes is enough for these tables, since Parse stores them only under loop numbers
    // below each count.
    if (title_SkillData.size() != Labels::TitleSkillCount || inGame_BaseData.size() != Labels::BaseCount ||
        inGame_BurnData.size() != Labels::BurnCount || inGame_GuestData.size() != Labels::GuestCount ||
        inGame_CartSkillData.size() != Labels::CartSkillCount) {
        return false;
    }
    // This table and the pan table are keyed by indices from the data, so a size could hide a gap
    // behind an extra entry; each expected label is looked up instead. Attendance and the daily
    // box do not count towards completeness.
    for (int i = 0; i < Labels::TitleDataCount; ++i) {
        if (!titleDatas.contains(static_cast<Label_TitleData>(Labels::TitleDataFirst + i))) {
            return false;
        }
    }
    for (int i = 0; i < Labels::PanCount; ++i) {
        if (!panDatas.contains(static_cast<Label_PanData>(i))) {
            return false;
        }
    }
    return true;
}

float DataManager::TitleValue(Label_TitleData label, float fallback) const {
    auto it = titleDatas.find(label);
    // A stored 0 is returned as 0; the fallback stands in only for an absent label.
    return it == titleDatas.end() ? fallback : it->second;
}
