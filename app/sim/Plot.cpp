/*
 * Draws the records of a run as one SVG text with two stacked panels, payout above level. The days
 * are grouped by policy, each group is reduced to a median and a percentile band per day, and the
 * largest upper band values set the scales. Only then can the panels be built, since they turn
 * days and values into coordinates. Axes are written first and the curves after them.
 */
#include "app/sim/Plot.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "app/sim/Report.h"

namespace {

constexpr double kWidth = 900;
constexpr double kPanelHeight = 300;
// The height comes to 50 + 2 * 300 + 70 + 50 = 770, with the panels at 50 to 350 and 420 to 720.
constexpr double kLeft = 80, kRight = 30, kTop = 50, kGap = 70, kBottom = 50;
constexpr const char* kColours[] = {"#d9480f", "#1c7ed6", "#2b8a3e", "#862e9c"};

struct Series {
    std::vector<int> day;
    std::vector<double> median, low, high;
};

// The map yields the days in ascending order, so the four vectors share one index and the line
// runs left to right. Quantile and Median work on their own copies, so `values` can be passed
// three times.
Series Summarise(const std::vector<const DayRecord*>& days, double (*value)(const DayRecord&)) {
    std::map<int, std::vector<double>> byDay;
    for (const DayRecord* d : days) {
        byDay[d->day].push_back(value(*d));
    }
    Series s;
    for (auto& [day, values] : byDay) {
        s.day.push_back(day);
        s.median.push_back(Median(values));
        s.low.push_back(Quantile(values, 0.1));
        s.high.push_back(Quantile(values, 0.9));
    }
    return s;
}

/// A round step for about `ticks` ticks over `span`.
double NiceStep(double span, int ticks) {
    // For a span of 730 and 5 ticks, raw is 146 and power 100; 1 * 100 is too small, so the step
    // is 200. The span must be above zero because of the logarithm, which the callers ensure.
    const double raw = span / std::max(1, ticks);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) {
            return m * power;
        }
    }
    return 10 * power;
}

class Panel {
public:
    // The last day is pushed at least one past the first so that X never divides by zero, and the
    // maximum is at least 1 so that the scale has a height. The top of the scale is rounded up to
    // a whole step: 730 with step 200 gives 800. `smallestStep` stops the level axis from showing
    // half levels, as a maximum of 2 would otherwise give a step of 0.5.
    Panel(double top, int firstDay, int lastDay, double maxValue, std::string label, double smallestStep = 0)
        : top_(top),
          firstDay_(firstDay),
          lastDay_(std::max(lastDay, firstDay + 1)),
          label_(std::move(label)) {
        step_ = std::max(NiceStep(std::max(maxValue, 1.0), 5), smallestStep);
        max_ = std::ceil(std::max(maxValue, 1.0) / step_) * step_;
    }

    double X(double day) const {
        return kLeft + (day - firstDay_) / (lastDay_ - firstDay_) * (kWidth - kLeft - kRight);
    }
    // SVG's y grows downwards, so 0 lies on the panel's bottom edge and `max_` on its top edge.
    double Y(double v) const { return top_ + kPanelHeight - v / max_ * kPanelHeight; }

    std::string Axes() const {
        std::string out;
        out += fmt::format(R"svg(<rect x="{}" y="{}" width="{}" height="{}" fill="#fff" stroke="#999"/>)svg",
                           kLeft, top_, kWidth - kLeft - kRight, kPanelHeight);
        // Multiplying k by the step avoids the drift of repeated adding, and the small margin
        // keeps the top tick when rounding lands just past `max_`.
        for (int k = 0; k * step_ <= max_ + 1e-9; ++k) {
            const double v = k * step_;
            out += fmt::format(R"svg(<line x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}" stroke="#eee"/>)svg",
                               kLeft, Y(v), kWidth - kRight, Y(v));
            out +=
                fmt::format(R"svg(<text x="{}" y="{:.1f}" text-anchor="end" font-size="12">{:g}</text>)svg",
                            kLeft - 6, Y(v) + 4, v);
        }
        // Never less than one day. Days 1 to 30 give a raw step of 2.9, rounded to 5, so the
        // labels are 1, 6, 11, 16, 21 and 26.
        const double dayStep = std::max(1.0, NiceStep(lastDay_ - firstDay_, 10));
        for (double d = firstDay_; d <= lastDay_ + 1e-9; d += dayStep) {
            out +=
                fmt::format(R"svg(<text x="{:.1f}" y="{}" text-anchor="middle" font-size="12">{}</text>)svg",
                            X(d), top_ + kPanelHeight + 16, d);
        }
        out += fmt::format(
            R"svg(<text x="20" y="{:.1f}" font-size="13" transform="rotate(-90 20 {:.1f})" text-anchor="middle">{}</text>)svg",
            top_ + kPanelHeight / 2, top_ + kPanelHeight / 2, label_);
        return out;
    }

    std::string Draw(const Series& s, const char* colour) const {
        std::string band, line;
        for (size_t i = 0; i < s.day.size(); ++i) {
            band += fmt::format("{:.1f},{:.1f} ", X(s.day[i]), Y(s.high[i]));
        }
        // Going back along the low edge closes the band into one outline. The test comes before
        // the decrement, so index 0 is still used and the unsigned counter is never used after
        // wrapping.
        for (size_t i = s.day.size(); i-- > 0;) {
            band += fmt::format("{:.1f},{:.1f} ", X(s.day[i]), Y(s.low[i]));
        }
        for (size_t i = 0; i < s.day.size(); ++i) {
            line += fmt::format("{:.1f},{:.1f} ", X(s.day[i]), Y(s.median[i]));
        }
        return fmt::format(R"svg(<polygon points="{}" fill="{}" fill-opacity="0.18" stroke="none"/>)svg",
                           band, colour) +
               fmt::format(R"svg(<polyline points="{}" fill="none" stroke="{}" stroke-width="2"/>)svg", line,
                           colour);
    }

private:
    double top_;
    int firstDay_, lastDay_;
    double max_ = 1, step_ = 1;
    std::string label_;
};

}  // namespace

// Without any days the picture still has its title and both axes, running from day 1 to 2.
std::string PlotSvg(const std::vector<DayRecord>& days, const std::string& title) {
    std::map<std::string, std::vector<const DayRecord*>> byPolicy;
    int firstDay = 1, lastDay = 1;
    double maxPayout = 0, maxLevel = 0;
    for (const DayRecord& d : days) {
        byPolicy[d.policy].push_back(&d);
        lastDay = std::max(lastDay, d.day);
    }
    std::vector<std::pair<std::string, std::pair<Series, Series>>> series;
    for (const auto& [policy, list] : byPolicy) {
        Series payout = Summarise(list, [](const DayRecord& d) { return static_cast<double>(d.payout); });
        Series level = Summarise(list, [](const DayRecord& d) { return static_cast<double>(d.level); });
        // The 90th percentile is never below the median or the 10th, so scaling to it keeps the
        // whole band inside the panel.
        for (double v : payout.high) {
            maxPayout = std::max(maxPayout, v);
        }
        for (double v : level.high) {
            maxLevel = std::max(maxLevel, v);
        }
        series.push_back({policy, {payout, level}});
    }
    const double height = kTop + 2 * kPanelHeight + kGap + kBottom;
    Panel payout(kTop, firstDay, lastDay, maxPayout, "payout (gold)");
    Panel level(kTop + kPanelHeight + kGap, firstDay, lastDay, maxLevel, "level reached", 1);

    std::string svg = fmt::format(
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" viewBox="0 0 {} {}" font-family="sans-serif">)svg",
        kWidth, height, kWidth, height);
    svg += fmt::format(R"svg(<rect width="100%" height="100%" fill="#fafafa"/>)svg");
    svg +=
        fmt::format(R"svg(<text x="{}" y="28" font-size="16" font-weight="bold">{}</text>)svg", kLeft, title);
    // Later SVG elements cover earlier ones, and each panel has a white background, so the axes
    // must come before the curves.
    svg += payout.Axes() + level.Axes();
    svg += fmt::format(R"svg(<text x="{}" y="{}" text-anchor="middle" font-size="12">day</text>)svg",
                       (kLeft + kWidth - kRight) / 2, height - 12);
    for (size_t i = 0; i < series.size(); ++i) {
        // Policies come in name order, so a policy's colour depends on which others are in the
        // run; after four the colours repeat.
        const char* colour = kColours[i % std::size(kColours)];
        svg += payout.Draw(series[i].second.first, colour);
        svg += level.Draw(series[i].second.second, colour);
        // Legend entries are 100 wide and end at the right margin: two policies start at 670 and
        // 770.
        const double x = kWidth - kRight - 100.0 * static_cast<double>(series.size() - i);
        svg += fmt::format(R"svg(<rect x="{}" y="20" width="14" height="6" fill="{}"/>)svg", x, colour);
        svg += fmt::format(R"svg(<text x="{}" y="28" font-size="13">{}</text>)svg", x + 18, series[i].first);
    }
    svg += fmt::format(
        R"svg(<text x="{}" y="44" font-size="11" fill="#555">line: median across seeds; band: 10th to 90th percentile</text>)svg",
        kLeft);
    svg += "</svg>\n";
    return svg;
}
