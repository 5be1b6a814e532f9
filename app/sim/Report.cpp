/*
 * Turns finished day records into a text report and draws a progress line while the days are still
 * coming in. The summary splits the records by policy and prints one block for each: a table with
 * a row per game day, then totals over the whole run. The table rows take medians and the 10th and
 * 90th percentiles across the records sharing a day number, so one lucky seed moves them little,
 * while the totals are plain sums.
 */
#include "app/sim/Report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

#include <fmt/format.h>

void ProgressBar::Show(int done, int total) {
    constexpr int kWidth = 30;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Integer division rounds down, so 50 of 200 days fill 7 of the 30 cells. A total of zero
    // draws a full bar instead of dividing by zero.
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    out_ << fmt::format("\r[{:<{}}] {}/{} days  {:.1f} days/s", std::string(static_cast<size_t>(filled), '#'),
                        kWidth, done, total, seconds > 0 ? done / seconds : 0.0)
         << std::flush;
    shown_ = true;
}

// Does nothing unless a bar was drawn since the last call, so repeated calls add no blank lines.
void ProgressBar::Finish() {
    if (shown_) {
        out_ << "\n";
        shown_ = false;
    }
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // Adding 0.5 before the cast rounds to the nearest index: ten values at 0.9 give 8.6, so index
    // 8. Four values at 0.5 give index 2, the upper middle one, not an average. The empty check
    // must come first, as size() - 1 would wrap around.
    const auto rank =
        static_cast<size_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size() - 1) + 0.5);
    return values[rank];
}

double Median(std::vector<double> values) {
    return Quantile(std::move(values), 0.5);
}

namespace {

// Needs at least one record, since it reads the first one, and expects them all to share a policy.
void PrintPolicy(const std::vector<DayRecord>& days, std::ostream& out) {
    std::map<int, std::vector<const DayRecord*>> byDay;
    for (const DayRecord& d : days) {
        byDay[d.day].push_back(&d);
    }
    const size_t seeds = byDay.begin()->second.size();
    out << fmt::format("{} day(s) of policy {} over {} seed(s)\n", days.size(), days.front().policy, seeds);
    out << fmt::format("{:>4} {:>8} {:>8} {:>8} {:>6} {:>7} {:>7} {:>6} {:>8}\n", "day", "payout", "p10",
                       "p90", "level", "served", "failed", "good%", "fire/min");
    // Long runs list every day up to ten, then every tenth.
    for (const auto& [n, list] : byDay) {
        // The last day is kept too: a 25-day run lists days 1 to 10, 20 and 25.
        if (n > 10 && n % 10 != 0 && n != byDay.rbegin()->first) {
            continue;
        }
        std::vector<double> payout, level, served, failed, fire;
        // Pastries are pooled over the day's records, so a seed that baked more weighs more in the
        // percentage.
        double good = 0, made = 0;
        for (const DayRecord* d : list) {
            payout.push_back(static_cast<double>(d->payout));
            level.push_back(d->level);
            served.push_back(d->guestsServed);
            failed.push_back(d->guestsFailed);
            fire.push_back(d->FirePressesPerMinute());
            for (size_t i = 0; i < d->baked.size(); ++i) {
                made += d->baked[i];
            }
            good += d->baked[2] + d->baked[5];
        }
        out << fmt::format("{:>4} {:>8.0f} {:>8.0f} {:>8.0f} {:>6.1f} {:>7.1f} {:>7.1f} {:>5.0f}% {:>8.1f}\n",
                           n, Median(payout), Quantile(payout, 0.1), Quantile(payout, 0.9), Median(level),
                           Median(served), Median(failed), made > 0 ? 100 * good / made : 0.0, Median(fire));
    }
    std::array<long, 6> baked{};
    long visited = 0, served = 0, failed = 0, presses = 0;
    double minutes = 0;
    int64_t sales = 0, boost = 0, bonus = 0, clearance = 0, payout = 0;
    for (const DayRecord& d : days) {
        for (size_t i = 0; i < baked.size(); ++i) {
            baked[i] += d.baked[i];
        }
        visited += d.guestsVisited;
        served += d.guestsServed;
        failed += d.guestsFailed;
        presses += d.firePresses;
        minutes += static_cast<double>(d.openTime) / 60;
        sales += d.goldSales;
        boost += d.goldBoost;
        bonus += d.goldBonus;
        clearance += d.goldClearance;
        payout += d.payout;
    }
    out << fmt::format("guests: {} visited, {} served, {} left unserved\n", visited, served, failed);
    // Total presses over total minutes, so longer days count for more than in a mean of daily
    // rates.
    out << fmt::format("fire: {} presses, {:.1f} a minute of open time\n", presses,
                       minutes > 0 ? static_cast<double>(presses) / minutes : 0.0);
    out << "pastries:";
    for (size_t i = 0; i < baked.size(); ++i) {
        out << fmt::format(" {} {}", kBakeStateNames[i], baked[i]);
    }
    out << "\n";
    out << fmt::format("gold: sales {}, boost {}, bonus {}, clearance {}; paid out {}\n", sales, boost, bonus,
                       clearance, payout);
}

}  // namespace

void PrintSummary(const std::vector<DayRecord>& days, std::ostream& out) {
    if (days.empty()) {
        out << "no day was played\n";
        return;
    }
    // A group exists only once a record is added, which gives PrintPolicy its non-empty list; the
    // map prints policies in name order.
    std::map<std::string, std::vector<DayRecord>> byPolicy;
    for (const DayRecord& d : days) {
        byPolicy[d.policy].push_back(d);
    }
    for (const auto& [policy, list] : byPolicy) {
        PrintPolicy(list, out);
    }
}
