// Title data as an operator writes them (TitleData.json, one JSON object of key to value) and as the
// game parses them: the checker reports every fault by key, and data it passes parse completely.
// An input that starts with a byte below 8 instead feeds the rest to one row reader directly.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "game/data/DataManager.h"
#include "game/data/TitleDataChecker.h"
#include "game/data/TitleDataParser.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void ReadRow(uint8_t reader, std::string_view row) {
    TitleSkill titleSkill;
    CartSkill cartSkill;
    Burn burn;
    Guest guest;
    float base = 0;
    std::vector<TitleData> titleData;
    std::vector<AttendanceData> attendance;
    std::vector<PanData> pans;
    switch (reader) {
        case 0:
            TitleDataParser::ParseTitleSkill(row, titleSkill);
            break;
        case 1:
            TitleDataParser::ParseCartSkill(row, cartSkill);
            break;
        case 2:
            TitleDataParser::ParseBurn(row, burn);
            break;
        case 3:
            TitleDataParser::ParseGuest(row, guest);
            break;
        case 4:
            TitleDataParser::ParseBase(row, base);
            break;
        case 5:
            TitleDataParser::ParseTitleDataList(row, titleData);
            break;
        case 6:
            TitleDataParser::ParseAttendanceList(row, attendance);
            break;
        default:
            TitleDataParser::ParsePanDataList(row, pans);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    if (size > 0 && data[0] < 8) {
        ReadRow(data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
        return 0;
    }
    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!doc.is_object()) {
        return 0;
    }
    // Stored as the service stores them: text as it is, anything else as its JSON text.
    std::map<std::string, std::string> titleData;
    for (const auto& [key, value] : doc.items()) {
        titleData[key] = value.is_string()
                             ? value.get<std::string>()
                             : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::vector<std::string> problems = CheckTitleData(titleData);
    DataManager manager;
    bool parsed = manager.OnSetData(titleData);
    fuzz::Require(!problems.empty() || parsed, "title data the checker passed did not parse");
    fuzz::Require(!problems.empty() || manager.IsComplete(),
                  "title data the checker passed left a table short");
    return 0;
}
