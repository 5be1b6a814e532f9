#pragma once

#include <string>

#include "game/data/TitleSkill.h"

/// How the repair shop words a title skill: its description with `value` in place of {0}, the sign
/// in front of the placeholder moved into the coloured number ("+<color=#527bf4>5</color>초" shown
/// as a blue "+5"). With `lineBreaks`, the two characters backslash-n become line breaks.
std::string RepairDescription(const TitleSkill& skill, float value, bool lineBreaks = false);

/// The value a title skill shows for `levels` levels: power × levels, × 100 for a percentage skill.
float RepairShownValue(const TitleSkill& skill, int levels);
