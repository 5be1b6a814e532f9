/*
 * Cuts the text of an enumerator list at its commas and trims the blanks, so that a name's place
 * in the result equals its enumerator's value.
 */
#include "game/present/EnumNames.h"

namespace enum_names {

std::vector<std::string> Split(std::string_view list) {
    std::vector<std::string> names;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view part = list.substr(0, comma);
        while (!part.empty() && isSpace(part.front())) {
            part.remove_prefix(1);
        }
        while (!part.empty() && isSpace(part.back())) {
            part.remove_suffix(1);
        }
        // A part that is blank after trimming is dropped, so "A, , B" gives two names.
        if (!part.empty()) {
            names.emplace_back(part);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    return names;
}

}  // namespace enum_names
