#pragma once

/// One entry of the "PanData" list: pan `index` 0 … 11 and its position class `value`
/// (0 corner, 1 middle, 2 centre).
struct PanData {
    int index = 0;
    int value = 0;
};
