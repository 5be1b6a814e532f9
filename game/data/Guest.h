#pragma once

#include <string>

/// A guest kind (title-data row `name_ko`,`normal_script`). The script is a format with {0} for the
/// ordered count; the two characters backslash and n stand for a line break.
struct Guest {
    std::string name_ko;
    std::string normal_script;
};
