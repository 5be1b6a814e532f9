#pragma once

#include <chrono>
#include <iosfwd>
#include <vector>

#include "app/sim/DayRecord.h"

/// A one-line progress bar redrawn in place on a terminal (days done, days per second).
class ProgressBar {
public:
    explicit ProgressBar(std::ostream& out) : out_(out), start_(std::chrono::steady_clock::now()) {}
    void Show(int done, int total);
    /// Ends the line the bar was drawn on.
    void Finish();

private:
    std::ostream& out_;
    std::chrono::steady_clock::time_point start_;
    bool shown_ = false;
};

/// The run's summary: per day of the game (day 1, day 2 …) the median payout and level across seeds,
/// then the whole run's totals: guests served and lost, pastries by bake state, gold by source.
void PrintSummary(const std::vector<DayRecord>& days, std::ostream& out);

/// The median of `values` (0 for none).
double Median(std::vector<double> values);
/// The value below which a fraction `q` of `values` lies (nearest rank; 0 for none).
double Quantile(std::vector<double> values, double q);
