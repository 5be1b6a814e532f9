#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "game/data/TitleDataChecker.h"

namespace bench {

/// The title data the game ships with, read from the source tree; a suite cannot measure anything
/// without it, so a file that cannot be read ends the run with the reason.
inline std::map<std::string, std::string> ShippedTitleData() {
    std::map<std::string, std::string> titleData;
    std::string error;
    if (!ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json", titleData,
                           error)) {
        std::fprintf(stderr, "title data: %s\n", error.c_str());
        std::exit(1);
    }
    return titleData;
}

}  // namespace bench
