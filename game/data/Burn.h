#pragma once

/// A bake grade (title-data row `index`,`price`,`minTime`,`maxTime`).
struct Burn {
    int index = 0;
    int price = 0;
    float minTime = 0;
    float maxTime = 0;
};
