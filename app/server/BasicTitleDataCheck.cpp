/*
 * Collects every structural problem in the title data instead of stopping at the first, so an
 * empty result means the data passed.
 */
#include "app/server/BasicTitleDataCheck.h"

#include <nlohmann/json.hpp>

std::vector<std::string> BasicTitleDataCheck(const service::TitleDataMap& titleData) {
    std::vector<std::string> problems;
    for (const auto& [key, value] : titleData) {
        if (value.empty()) {
            problems.push_back("title data \"" + key + "\" is empty");
        }
    }
    // An empty value under one of these keys is reported twice, as empty and as invalid JSON.
    for (const char* key : {"TitleData", "Attendance", "PanData"}) {
        auto found = titleData.find(key);
        if (found == titleData.end()) {
            problems.push_back(std::string("title data \"") + key + "\" is missing");
            continue;
        }
        try {
            // Valid JSON of another kind, such as an object, is reported here; malformed text
            // throws instead, and catching it inside the loop lets the remaining keys be checked.
            if (!nlohmann::json::parse(found->second).is_array()) {
                problems.push_back(std::string("title data \"") + key + "\" must be a JSON list");
            }
        } catch (const nlohmann::json::exception& e) {
            problems.push_back(std::string("title data \"") + key + "\" is not valid JSON: " + e.what());
        }
    }
    return problems;
}
