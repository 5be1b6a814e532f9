#pragma once

#include <string>
#include <vector>

#include "service/api/Answers.h"

/// The structural part of the server's title-data check: every value is non-empty and the three
/// JSON-list keys are present and hold JSON arrays. The game's full checker runs after it.
std::vector<std::string> BasicTitleDataCheck(const service::TitleDataMap& titleData);
