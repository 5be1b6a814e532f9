#include "game/state/DayPayout.h"

#include <cmath>
#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t NonNegative(int64_t v) {
    return v < 0 ? 0 : v;
}

int64_t Add(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b < 0 ? kMin : kMax;
    }
    return sum;
}

int64_t Multiply(int64_t a, int64_t b) {
    int64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kMax : product;
}

}  // namespace

DayPayout DayPayout::Of(int64_t sales, bool boost, double bonusPercent, int64_t goodLeft,
                        int64_t clearancePrice) {
    DayPayout p;
    p.sales = NonNegative(sales);
    p.boost = boost ? p.sales : 0;
    const int64_t base = Add(p.sales, p.boost);
    // The percent is the title data's decimal (say 7.5); the product is taken in long double so
    // that a large base keeps its whole units, and truncated as the receipt always has.
    if (std::isfinite(bonusPercent)) {
        const long double bonus = std::trunc(static_cast<long double>(bonusPercent) * base / 100.0L);
        p.bonus = bonus >= static_cast<long double>(kMax)   ? kMax
                  : bonus <= static_cast<long double>(kMin) ? kMin
                                                            : static_cast<int64_t>(bonus);
    }
    p.clearance = Multiply(NonNegative(goodLeft), NonNegative(clearancePrice));
    p.total = NonNegative(Add(Add(base, p.bonus), p.clearance));
    return p;
}
