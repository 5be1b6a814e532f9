/*
 * Turns the texts of a title-data directory into a map of values and a list of currency rules,
 * gathering problems as printable lines instead of stopping at the first. Load reads both files
 * and hands their texts to Parse, which also serves callers that already hold the texts. Parse
 * checks the JSON, fills the set through the helpers below and then runs CheckCurrencies over the
 * rules it got. The set may be partly filled when problems come back, so look at the list before
 * using it.
 */
#include "service/api/TitleDataSet.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace service {

namespace {

constexpr const char* kTitleDataFile = "TitleData.json";
constexpr const char* kCurrenciesFile = "Currencies.json";

bool ReadFile(const std::filesystem::path& path, std::string& out, std::vector<std::string>& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back(fmt::format("{}: cannot be read", path.string()));
        return false;
    }
    std::stringstream text;
    // An empty file inserts nothing and leaves `out` empty, yet still counts as read;
    // ParseJsonObject then reports it as invalid JSON.
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool ParseJsonObject(const std::string& text, const std::filesystem::path& path, nlohmann::json& out,
                     std::vector<std::string>& problems) {
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        problems.push_back(fmt::format("{}: not valid JSON: {}", path.string(), e.what()));
        return false;
    }
    // An array is valid JSON too, but items() would hand out its indices as keys: [7] would become
    // key "0".
    if (!out.is_object()) {
        problems.push_back(fmt::format("{}: must hold a JSON object", path.string()));
        return false;
    }
    return true;
}

void ReadValues(const std::filesystem::path& path, const nlohmann::json& json, TitleDataMap& values,
                std::vector<std::string>& problems) {
    for (const auto& [key, value] : json.items()) {
        if (key.empty()) {
            problems.push_back(fmt::format("{}: a key is empty", path.string()));
        } else if (value.is_string()) {
            // Text is kept without its JSON quotes, while the other accepted kinds keep their JSON
            // form: "5" and 5 both end up as 5, and [1, 2] becomes [1,2]. True, false and null are
            // refused.
            values[key] = value.get<std::string>();
        } else if (value.is_number() || value.is_array() || value.is_object()) {
            values[key] = value.dump();
        } else {
            problems.push_back(
                fmt::format("{}: key \"{}\" must be text, a number or a JSON list", path.string(), key));
        }
    }
    // Parse reads this file first into a fresh list, so an empty `problems` here means no key was
    // refused. {} gets this line; a file whose one key is null has its own line already.
    if (values.empty() && problems.empty()) {
        problems.push_back(fmt::format("{}: holds no keys", path.string()));
    }
}

// False covers both a missing member, which adds no problem, and one of the wrong type, which
// does; a caller that needs the member must tell them apart. 5.0 counts as the wrong type, since
// the parser holds it as floating point.
bool ReadInteger(const nlohmann::json& entry, const char* member, const std::string& where, int64_t& out,
                 std::vector<std::string>& problems) {
    auto found = entry.find(member);
    if (found == entry.end()) {
        return false;
    }
    if (!found->is_number_integer()) {
        problems.push_back(fmt::format("{}: \"{}\" must be a whole number", where, member));
        return false;
    }
    out = found->get<int64_t>();
    return true;
}

void ReadCurrencies(const std::filesystem::path& path, const nlohmann::json& json,
                    std::vector<CurrencyRule>& rules, std::vector<std::string>& problems) {
    for (const auto& [code, entry] : json.items()) {
        std::string where = fmt::format("{}: currency \"{}\"", path.string(), code);
        if (!entry.is_object()) {
            problems.push_back(where + ": must be an object");
            continue;
        }
        CurrencyRule rule;
        rule.code = code;
        if (!ReadInteger(entry, "initial", where, rule.initial, problems)) {
            if (!entry.contains("initial")) {
                problems.push_back(where + ": \"initial\" is missing");
            }
            continue;
        }
        bool hasSeconds = ReadInteger(entry, "rechargeSeconds", where, rule.rechargeSeconds, problems);
        bool hasMax = ReadInteger(entry, "rechargeMax", where, rule.rechargeMax, problems);
        // A member of the wrong type counts as absent here, so "rechargeSeconds": "60" beside a
        // valid "rechargeMax" gives two lines. With neither member the rule keeps CurrencyRule's
        // defaults.
        if (hasSeconds != hasMax) {
            problems.push_back(where + ": \"rechargeSeconds\" and \"rechargeMax\" go together");
            continue;
        }
        if (hasSeconds && rule.rechargeSeconds <= 0) {
            problems.push_back(where + ": \"rechargeSeconds\" must be above 0");
            continue;
        }
        rules.push_back(rule);
    }
}

}  // namespace

std::vector<std::string> TitleDataSet::Load(const std::filesystem::path& dir, int64_t maxBalance,
                                            TitleDataSet& out) {
    std::vector<std::string> problems;
    // Reset before the directory test, so an early return leaves no values from an earlier load.
    out = TitleDataSet{};
    if (!std::filesystem::is_directory(dir)) {
        problems.push_back(fmt::format("{}: not a directory", dir.string()));
        return problems;
    }
    std::string titleText;
    std::string currencyText;
    bool readTitle = ReadFile(dir / kTitleDataFile, titleText, problems);
    bool readCurrencies = ReadFile(dir / kCurrenciesFile, currencyText, problems);
    // A file that could not be read goes in as nullopt: its problem is already listed, and Parse
    // passes over it while still checking the other file.
    auto parsed = Parse(readTitle ? std::optional(titleText) : std::nullopt,
                        readCurrencies ? std::optional(currencyText) : std::nullopt, dir, maxBalance, out);
    problems.insert(problems.end(), parsed.begin(), parsed.end());
    return problems;
}

std::vector<std::string> TitleDataSet::Parse(const std::optional<std::string>& titleData,
                                             const std::optional<std::string>& currencies,
                                             const std::filesystem::path& dir, int64_t maxBalance,
                                             TitleDataSet& out) {
    std::vector<std::string> problems;
    out = TitleDataSet{};
    nlohmann::json titleJson;
    if (titleData && ParseJsonObject(*titleData, dir / kTitleDataFile, titleJson, problems)) {
        ReadValues(dir / kTitleDataFile, titleJson, out.values, problems);
    }
    nlohmann::json currencyJson;
    if (currencies && ParseJsonObject(*currencies, dir / kCurrenciesFile, currencyJson, problems)) {
        ReadCurrencies(dir / kCurrenciesFile, currencyJson, out.currencies, problems);
        // CheckCurrencies also serves rules from the store and so names no file; the path is put
        // in front here.
        for (auto& problem : CheckCurrencies(out.currencies, maxBalance)) {
            problems.push_back(fmt::format("{}: {}", (dir / kCurrenciesFile).string(), problem));
        }
    }
    return problems;
}

std::vector<std::string> TitleDataSet::CheckCurrencies(const std::vector<CurrencyRule>& rules,
                                                       int64_t maxBalance) {
    std::vector<std::string> problems;
    if (rules.empty()) {
        problems.push_back("no currency is configured");
    }
    for (const auto& rule : rules) {
        bool codeOk = rule.code.size() == 2;
        for (char c : rule.code) {
            codeOk = codeOk && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        }
        if (!codeOk) {
            problems.push_back(
                fmt::format("currency code \"{}\" must be two capital letters or digits", rule.code));
        }
        if (rule.initial < 0 || rule.initial > maxBalance) {
            problems.push_back(fmt::format("currency \"{}\": initial {} must be from 0 to {}", rule.code,
                                           rule.initial, maxBalance));
        }
        // The maximum is judged just for currencies that recharge. With a maxBalance of 100, 1 and
        // 100 pass while 0 and 101 are reported.
        if (rule.Recharges() && (rule.rechargeMax <= 0 || rule.rechargeMax > maxBalance)) {
            problems.push_back(fmt::format("currency \"{}\": rechargeMax {} must be from 1 to {}", rule.code,
                                           rule.rechargeMax, maxBalance));
        }
        // The limit is 366 days, or 31622400 seconds; that value itself still passes.
        if (rule.rechargeSeconds > 366 * 24 * 3600) {
            problems.push_back(fmt::format("currency \"{}\": rechargeSeconds {} is more than a year",
                                           rule.code, rule.rechargeSeconds));
        }
    }
    return problems;
}

}  // namespace service
