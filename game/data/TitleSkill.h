#pragma once

#include <string>

/// A repair-shop title skill (title-data row
/// `index`,`weight`,`name_ko`,`description_ko`,`power`,`maxLevel`,`path`).
struct TitleSkill {
    int index = 0;
    int maxLevel = 0;
    float weight = 0;
    float power = 0;
    std::string name_ko;
    std::string description_ko;
    std::string path;
};
