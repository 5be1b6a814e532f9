/*
 * Judges a raw title-data map and answers every problem found as one line of text, keyed by the
 * entry it concerns. A Checker goes through the map section by section: it fetches an entry, lets
 * TitleDataParser read it, and looks at the parsed values only when the parser accepted the text,
 * so a broken entry gives one message and not a trail of follow-ups. The passes share one problem
 * list, which Run hands out at the end, and none of them stops the others. The free functions
 * below feed the same check from a map or from a JSON file, and can print the outcome with a 0 or
 * 1 result.
 */
#include "game/data/TitleDataChecker.h"

#include <cmath>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/text/NetFormat.h"
#include "game/data/Labels.h"
#include "game/data/TitleDataParser.h"

namespace {

using Map = std::map<std::string, std::string>;

// One check of one map. An instance is meant for a single Run, because Run gives its problem list
// away.
class Checker {
public:
    // Keeps a reference, not a copy: the map must outlive the checker and stay unchanged while it
    // runs.
    explicit Checker(const Map& map) : map(map) {}

    // The order of the passes is the order of the report; no pass depends on the result of an
    // earlier one.
    std::vector<std::string> Run() {
        CheckTitleSkills();
        CheckTitleConstants();
        CheckAttendance();
        CheckBase();
        CheckBurns();
        CheckPans();
        CheckGuests();
        CheckCartSkills();
        // The list is a member, so without the explicit move it would be copied on return.
        return std::move(problems);
    }

private:
    void Problem(std::string_view key, const std::string& what) {
        problems.push_back(std::string(key) + ": " + what);
    }

    // A null answer has already been reported as "missing", so callers just skip the entry. The
    // pointer leads into the map itself.
    const std::string* Get(std::string_view key) {
        auto it = map.find(std::string(key));
        if (it == map.end()) {
            Problem(key, "missing");
            return nullptr;
        }
        return &it->second;
    }

    // The index a row states must equal its key's place in the label table: the row of the third
    // name, i = 2, must say 2.
    void CheckCommon(std::string_view key, int index, int expectedIndex, int maxLevel, float weight) {
        if (index != expectedIndex) {
            Problem(key, "index is " + std::to_string(index) + ", must be " + std::to_string(expectedIndex));
        }
        if (maxLevel < 1) {
            Problem(key, "maxLevel must be at least 1");
        }
        // Tested before the sign, because a NaN compares false with 0 and would slip through the
        // negative test.
        if (!std::isfinite(weight)) {
            Problem(key, "weight must be a number");
        } else if (weight < 0) {
            Problem(key, "weight must not be negative");
        }
    }

    void CheckText(std::string_view key, const char* field, const std::string& text) {
        if (text.empty()) {
            Problem(key, std::string(field) + " is empty");
        }
    }

    // The sign that the description rules move into the coloured number: the first '+' of the text,
    // else its first '-'. It must stand before the first placeholder, or the rule deletes the wrong
    // character.
    void CheckSignedLine(std::string_view key, const char* field, std::string_view line) {
        // A doubled brace is a literal '{' in a format, so it is stepped over. In "{{a}} +{0}" the
        // search meets the pair at 0, goes on from 2 and settles on the placeholder at 7; the '+'
        // at 6 is then in front of it.
        size_t placeholder = line.find('{');
        while (placeholder != std::string_view::npos && placeholder + 1 < line.size() &&
               line[placeholder + 1] == '{') {
            placeholder = line.find('{', placeholder + 2);
        }
        // A line without a placeholder shows no number, so it needs no sign. This also lets an
        // empty line pass.
        if (placeholder == std::string_view::npos) {
            return;
        }
        // A '+' anywhere outranks an earlier '-'. In "-{0}+" the sign is therefore the '+' at 4,
        // behind the placeholder at 1, and the line is reported although a '-' leads it.
        size_t plus = line.find('+');
        size_t sign = plus != std::string_view::npos ? plus : line.find('-');
        if (sign == std::string_view::npos) {
            Problem(key, std::string(field) + " has no '+' or '-' before its number: \"" + std::string(line) +
                             "\"");
        } else if (sign > placeholder) {
            Problem(key, std::string(field) + " must carry its '+' or '-' before the first placeholder: \"" +
                             std::string(line) + "\"");
        }
    }

    // `argCount` is how many values the game will supply to the text; an empty answer from
    // CheckFormat means the format suits them.
    void CheckFormatText(std::string_view key, const char* field, const std::string& text, int argCount) {
        std::string err = engine::CheckFormat(text, argCount);
        if (!err.empty()) {
            Problem(key, std::string(field) + " " + err);
        }
    }

    void CheckTitleSkills() {
        for (int i = 0; i < Labels::TitleSkillCount; ++i) {
            auto key = Labels::TitleSkillNames[static_cast<size_t>(i)];
            const std::string* row = Get(key);
            if (!row)
                continue;
            TitleSkill s;
            // A row that does not parse leaves `s` unreliable, so the other tests are skipped for
            // it.
            if (auto err = TitleDataParser::ParseTitleSkill(*row, s); !err.empty()) {
                Problem(key, err);
                continue;
            }
            CheckCommon(key, s.index, i, s.maxLevel, s.weight);
            CheckText(key, "name_ko", s.name_ko);
            CheckFormatText(key, "description_ko", s.description_ko, 1);
            // Asked separately because a format that uses none of its arguments can still be well
            // formed.
            if (s.description_ko.find("{0}") == std::string::npos) {
                Problem(key, "description_ko has no {0}");
            }
            // Line breaks are turned into one character before the sign is removed, so a break in
            // front of the sign would shift it.
            size_t plus = s.description_ko.find('+');
            size_t sign = plus != std::string::npos ? plus : s.description_ko.find('-');
            // Looks for the two characters backslash and n, which is how the row spells a break,
            // not for a real newline.
            size_t lineBreak = s.description_ko.find("\\n");
            if (sign != std::string::npos && lineBreak != std::string::npos && lineBreak < sign) {
                Problem(key, "description_ko has a line break before its sign");
            }
            CheckSignedLine(key, "description_ko", s.description_ko);
            // CheckSignedLine passes over a text without a placeholder, so a missing sign in such
            // a text is caught here; a text with a brace is left to that method, which avoids
            // reporting it twice.
            if (sign == std::string::npos && s.description_ko.find('{') == std::string::npos) {
                Problem(key, "description_ko has no '+' or '-'");
            }
        }
    }

    // The list must cover the unbroken run of TitleDataCount indices from TitleDataFirst on. Their
    // order in the list does not matter, and further indices are not reported here.
    void CheckTitleConstants() {
        const std::string* json = Get("TitleData");
        if (!json)
            return;
        std::vector<TitleData> list;
        if (auto err = TitleDataParser::ParseTitleDataList(*json, list); !err.empty()) {
            Problem("TitleData", err);
            return;
        }
        std::set<int> present;
        for (const auto& e : list)
            present.insert(e.index);
        for (int i = 0; i < Labels::TitleDataCount; ++i) {
            int index = Labels::TitleDataFirst + i;
            if (!present.contains(index)) {
                Problem("TitleData", "no entry for index " + std::to_string(index) + " (" +
                                         std::string(Labels::TitleDataNames[static_cast<size_t>(i)]) + ")");
            }
        }
    }

    void CheckAttendance() {
        const std::string* json = Get("Attendance");
        if (!json)
            return;
        std::vector<AttendanceData> list;
        if (auto err = TitleDataParser::ParseAttendanceList(*json, list); !err.empty()) {
            Problem("Attendance", err);
            return;
        }
        // The pointers lead into `list`, which must not grow or shrink from here on.
        std::map<int, const AttendanceData*> byDay;
        for (const auto& e : list)
            byDay[e.day] = &e;
        for (int day = 1; day <= 7; ++day) {
            auto it = byDay.find(day);
            if (it == byDay.end()) {
                Problem("Attendance", "no entry for day " + std::to_string(day));
                continue;
            }
            const AttendanceData& d = *it->second;
            const std::string where = "day " + std::to_string(day);
            // Days 1 to 6 give a single reward and must name its currency; day 7 gives three fixed
            // ones, so its types are not looked at.
            if (day < 7) {
                auto type = d.types.find("type1");
                if (type == d.types.end()) {
                    Problem("Attendance", where + " has no \"type1\"");
                } else if (type->second < 0 || type->second > 2) {
                    Problem("Attendance", where + " \"type1\" must be 0, 1 or 2");
                }
            }
            for (const char* reward : {"reward1", "reward2", "reward3"}) {
                // Before day 7 the loop ends after "reward1"; on day 7 all three amounts are
                // required.
                if (day < 7 && std::string_view(reward) != "reward1")
                    break;
                if (!d.rewards.contains(reward)) {
                    Problem("Attendance", where + " has no \"" + reward + "\"");
                }
            }
        }
    }

    // Reads each base value by itself first, then tests the rules that need particular values or a
    // pair of them.
    void CheckBase() {
        std::map<std::string_view, float> values;
        for (auto key : Labels::BaseNames) {
            const std::string* text = Get(key);
            if (!text)
                continue;
            float v = 0;
            if (auto err = TitleDataParser::ParseBase(*text, v); !err.empty()) {
                Problem(key, err);
                continue;
            }
            // Reached only by values that parsed, so the rules below never judge a broken entry a
            // second time.
            values[key] = v;
        }
        // Guards each use of operator[], which would insert a 0 for an absent key and so raise a
        // false complaint about its range.
        auto has = [&](std::string_view k) { return values.contains(k); };
        if (has("CartExpMaxDefault") && values["CartExpMaxDefault"] < 1) {
            Problem("CartExpMaxDefault", "must be at least 1 (the experience bar divides by it)");
        }
        if (has("OrderMin") && values["OrderMin"] < 1) {
            Problem("OrderMin", "must be at least 1");
        }
        // The bounds are compared as whole numbers, since a fraction does not widen the range: 1.2
        // and 1.9 both become 1, leave nothing to draw from [1, 1), and are reported.
        if (has("OrderMin") && has("OrderMax") &&
            engine::TruncateToInt(values["OrderMax"]) <= engine::TruncateToInt(values["OrderMin"])) {
            Problem("OrderMax", "must be above OrderMin (orders are drawn from [OrderMin, OrderMax))");
        }
    }

    void CheckBurns() {
        for (int i = 0; i < Labels::BurnCount; ++i) {
            auto key = Labels::BurnNames[static_cast<size_t>(i)];
            const std::string* row = Get(key);
            if (!row)
                continue;
            Burn b;
            if (auto err = TitleDataParser::ParseBurn(*row, b); !err.empty()) {
                Problem(key, err);
                continue;
            }
            if (b.index != i) {
                Problem(key, "index is " + std::to_string(b.index) + ", must be " + std::to_string(i));
            }
            // Equal times are accepted. Each grade is judged alone; gaps or overlaps between
            // grades are not looked for.
            if (b.maxTime < b.minTime) {
                Problem(key, "maxTime is below minTime");
            }
        }
    }

    void CheckPans() {
        const std::string* json = Get("PanData");
        if (!json)
            return;
        std::vector<PanData> list;
        if (auto err = TitleDataParser::ParsePanDataList(*json, list); !err.empty()) {
            Problem("PanData", err);
            return;
        }
        std::set<int> present;
        for (const auto& e : list) {
            // Noted before the class is tested, so that a pan with a bad class is not also
            // reported as having no entry.
            present.insert(e.index);
            if (e.value < 0 || e.value > 2) {
                Problem("PanData", "pan " + std::to_string(e.index) + " value must be 0, 1 or 2");
            }
        }
        for (int i = 0; i < Labels::PanCount; ++i) {
            if (!present.contains(i)) {
                Problem("PanData", "no entry for pan " + std::to_string(i));
            }
        }
    }

    void CheckGuests() {
        for (auto key : Labels::GuestNames) {
            const std::string* row = Get(key);
            if (!row)
                continue;
            Guest g;
            if (auto err = TitleDataParser::ParseGuest(*row, g); !err.empty()) {
                Problem(key, err);
                continue;
            }
            CheckText(key, "name_ko", g.name_ko);
            // The script is given one value, the ordered count, so a placeholder such as {1} is
            // out of range.
            CheckFormatText(key, "normal_script", g.normal_script, 1);
            if (g.normal_script.find("{0}") == std::string::npos) {
                Problem(key, "normal_script has no {0} for the ordered count");
            }
        }
    }

    void CheckCartSkills() {
        for (int i = 0; i < Labels::CartSkillCount; ++i) {
            auto key = Labels::CartSkillNames[static_cast<size_t>(i)];
            const std::string* row = Get(key);
            if (!row)
                continue;
            CartSkill s;
            if (auto err = TitleDataParser::ParseCartSkill(*row, s); !err.empty()) {
                Problem(key, err);
                continue;
            }
            CheckCommon(key, s.index, i, s.maxLevel, s.weight);
            CheckText(key, "name_ko", s.name_ko);
            CheckText(key, "tip_ko", s.tip_ko);
            // Two values are supplied: {0} is the benefit and {1} the drawback.
            CheckFormatText(key, "description_ko", s.description_ko, 2);
            // A power of 0 has nothing to show, so its placeholder may be left out; the same holds
            // for the drawback below.
            if (s.plusPower != 0 && s.description_ko.find("{0}") == std::string::npos) {
                Problem(key, "description_ko has no {0} for the benefit");
            }
            if (s.minusPower != 0 && s.description_ko.find("{1}") == std::string::npos) {
                Problem(key, "description_ko has no {1} for the drawback");
            }
            // Each shown line carries its own sign.
            std::string_view text = s.description_ko;
            size_t start = 0;
            // With "<=" a text that ends in a break still yields its empty last line, which the
            // sign check lets pass.
            while (start <= text.size()) {
                // Cuts at the two-character break. For "+{0}\n-{1}" as stored, the break is at 4,
                // so the first line is characters 0 to 3 and the next starts at 6; no further
                // break is found there and the loop ends after "-{1}".
                size_t brk = text.find("\\n", start);
                std::string_view line =
                    text.substr(start, brk == std::string_view::npos ? std::string_view::npos : brk - start);
                CheckSignedLine(key, "description_ko line", line);
                if (brk == std::string_view::npos)
                    break;
                start = brk + 2;
            }
        }
    }

    const Map& map;
    std::vector<std::string> problems;
};

}  // namespace

std::vector<std::string> CheckTitleData(const std::map<std::string, std::string>& titleData) {
    return Checker(titleData).Run();
}

// `out` is replaced only after the whole file has proved good; on failure it keeps what it held
// and `error` names the path.
bool ReadTitleDataFile(const std::string& path, std::map<std::string, std::string>& out, std::string& error) {
    // Binary mode hands the bytes to the JSON parser as they are, without newline translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, which is
    // tested next.
    nlohmann::json json = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (json.is_discarded()) {
        error = path + ": not valid JSON";
        return false;
    }
    if (!json.is_object()) {
        error = path + ": must be one JSON object of keys and string values";
        return false;
    }
    std::map<std::string, std::string> result;
    for (auto it = json.begin(); it != json.end(); ++it) {
        // Numbers and nested lists are refused as well: a list such as "PanData" has to be JSON
        // text inside a string. One bad member rejects the file.
        if (!it->is_string()) {
            error = path + ": the value of " + it.key() + " is not a string";
            return false;
        }
        result[it.key()] = it->get<std::string>();
    }
    out = std::move(result);
    return true;
}

std::vector<std::string> CheckTitleDataFile(const std::string& path) {
    std::map<std::string, std::string> map;
    std::string error;
    if (!ReadTitleDataFile(path, map, error)) {
        // The read error takes the place of the problem list, so callers treat an unreadable file
        // like faulty data.
        return {error};
    }
    return CheckTitleData(map);
}

// The result follows the habit of process exit codes, so it can be returned from a main function
// as it is.
int RunCheckTitleData(const std::string& path, std::ostream& out) {
    auto problems = CheckTitleDataFile(path);
    if (problems.empty()) {
        out << "ok\n";
        return 0;
    }
    for (const auto& p : problems) {
        out << p << '\n';
    }
    return 1;
}
