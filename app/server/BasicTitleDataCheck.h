#pragma once

#include <string>
#include <vector>

#include "service/api/Answers.h"

/// The server's own check of title data until the game's full checker is linked in: every value is
/// non-empty and the three JSON-list keys are present and hold JSON arrays.
std::vector<std::string> BasicTitleDataCheck(const service::TitleDataMap& titleData);
