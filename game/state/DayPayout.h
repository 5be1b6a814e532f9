#pragma once

#include <cstdint>

/// What a day's cash-up pays, row by row, as the receipt shows it and the service is asked for.
/// Every sum is 64-bit and saturates instead of wrapping; only the bonus may be negative (a skill
/// can lower it), and the total never is: a day takes no gold away.
struct DayPayout {
    /// The day's takings as sold.
    int64_t sales = 0;
    /// What the boost adds: the takings once more on a boost day, else 0.
    int64_t boost = 0;
    /// The final-reward bonus: its percent of sales and boost together, truncated toward zero.
    int64_t bonus = 0;
    /// The good (GOOD and EXCELLENT) pastries left on the shelf, bought back at the clearance price.
    int64_t clearance = 0;
    /// The sum of the four, at least 0: the normal cash-up (a triple one pays three times it).
    int64_t total = 0;

    /// The rows of a day with `sales` gold taken, the boost on or off, a bonus of `bonusPercent`
    /// percent, and `goodLeft` pastries worth clearing at `clearancePrice` each.
    static DayPayout Of(int64_t sales, bool boost, double bonusPercent, int64_t goodLeft,
                        int64_t clearancePrice);
};
