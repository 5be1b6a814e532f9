#pragma once

#include <string>

/// One entry of the "TitleData" list; only `index` → `data` is kept by the data manager.
struct TitleData {
    int index = 0;
    float data = 0;
    std::string description;
};
