#pragma once

#include <string>

/// A cart skill offered at level-up (title-data row
/// `index`,`weight`,`name_ko`,`description_ko`,`tip_ko`,`maxLevel`,`plusPower`,`minusPower`).
struct CartSkill {
    int index = 0;
    int maxLevel = 0;
    float weight = 0;
    float plusPower = 0;
    float minusPower = 0;
    std::string name_ko;
    std::string description_ko;
    std::string tip_ko;
};
