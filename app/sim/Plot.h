#pragma once

#include <string>
#include <vector>

#include "app/sim/DayRecord.h"

/// An SVG picture of a run: the payout per day (median line, the band from the 10th to the 90th
/// percentile across seeds) above the level reached per day (median and band), one series per
/// policy found in `days`.
std::string PlotSvg(const std::vector<DayRecord>& days, const std::string& title);
