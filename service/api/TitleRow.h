#pragma once

#include <optional>
#include <string_view>

namespace service {

/// Field `field` (from 0) of a comma-separated title-data row such as a title skill's
/// "index,weight,name,description,power,maxLevel,path", without the spaces around it; none when the
/// row has fewer fields. Fields are found by position, as the game reads them.
inline std::optional<std::string_view> TitleRowField(std::string_view row, int field) {
    size_t start = 0;
    for (int i = 0; i < field; ++i) {
        start = row.find(',', start);
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        ++start;
    }
    const size_t end = row.find(',', start);
    std::string_view text =
        row.substr(start, end == std::string_view::npos ? row.size() - start : end - start);
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace service
