/*
 * Turns a page of metrics text into samples and a list of complaints, in two passes. ParseMetrics
 * first walks the text line by line, putting TYPE declarations and sound samples into the page,
 * then goes over the collected samples again to judge the families declared as histograms.
 * Problems are gathered as strings instead of thrown, so one bad line does not hide those after
 * it. The bookkeeping sets last for one call, but the page is filled without being cleared, so
 * hand in a fresh one. MetricsPage::Value afterwards looks up a single series.
 */
#pragma once

// A strict reader of Prometheus's text exposition format (version 0.0.4), for checking the metrics
// page: every line a HELP, a TYPE or a sample; names and labels well formed; label values quoted with
// only the three escapes; a family's TYPE before its samples and its samples together; no series
// twice; counters never negative; histograms with cumulative buckets ending in +Inf equal to _count,
// and a _sum.

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace service::testing {

struct MetricSample {
    std::string name;
    std::map<std::string, std::string> labels;
    double value = 0;
};

// The samples stay in the order the page gives them, and the histogram checks rely on that to see
// whether bucket bounds ascend.
struct MetricsPage {
    std::map<std::string, std::string> types;  // family -> counter, gauge, histogram, ...
    std::vector<MetricSample> samples;

    /// The value of the sample with exactly these labels, if there is one.
    std::optional<double> Value(const std::string& name,
                                const std::map<std::string, std::string>& labels) const {
        for (const auto& sample : samples) {
            // Labels are compared as whole maps, so a sample with one label more than asked for
            // does not match. If a page repeats a series, the first one read is returned.
            if (sample.name == name && sample.labels == labels) {
                return sample.value;
            }
        }
        return std::nullopt;
    }
};

namespace prometheus_detail {

inline bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
inline bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// Reads the longest name starting at `at` and leaves `at` just past it; on failure neither `at`
// nor `name` changes. Colons belong to metric names but not to label names: for the label `a:b` it
// reads "a" and stops on the colon, and the caller then refuses the line because it expects '='.
inline bool ReadName(const std::string& line, size_t& at, std::string& name, bool labelName) {
    size_t start = at;
    if (at >= line.size() || !IsNameStart(line[at]) || (labelName && line[at] == ':')) {
        return false;
    }
    while (at < line.size() && IsNameChar(line[at]) && !(labelName && line[at] == ':')) {
        ++at;
    }
    name = line.substr(start, at - start);
    return true;
}

inline std::optional<double> ReadValue(const std::string& text) {
    // The format's own spellings of the special values are matched by hand before strtod gets to
    // see the text.
    if (text == "+Inf") {
        return HUGE_VAL;
    }
    if (text == "-Inf") {
        return -HUGE_VAL;
    }
    if (text == "NaN") {
        return NAN;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The whole text has to be consumed: for "12abc" strtod stops after two characters and the
    // value is refused. It also reads hexadecimal floats, so "0x10" would pass as 16 without the
    // search for x and p.
    if (end != text.c_str() + text.size() || text.find_first_of("xXpP") != std::string::npos ||
        text == "inf" || text == "nan") {
        return std::nullopt;
    }
    return value;
}

/// The family a sample name belongs to, given the declared types.
inline std::string FamilyOf(const std::string& name, const std::map<std::string, std::string>& types) {
    for (const char* suffix : {"_bucket", "_sum", "_count"}) {
        const std::string s = suffix;
        // The size test keeps the subtraction from wrapping around and leaves at least one
        // character for the base name.
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            std::string base = name.substr(0, name.size() - s.size());
            auto found = types.find(base);
            // A suffix is cut off only if the base was declared as a type that uses suffixes. With
            // `lat` declared a histogram, `lat_count` belongs to `lat`; without that, a counter
            // called `jobs_count` is a family of its own.
            if (found != types.end() && (found->second == "histogram" || found->second == "summary")) {
                return base;
            }
        }
    }
    return name;
}

}  // namespace prometheus_detail

/// Reads `text`; answers the problems found (empty for a sound page) and fills `page`.
inline std::vector<std::string> ParseMetrics(const std::string& text, MetricsPage& page) {
    using namespace prometheus_detail;
    std::vector<std::string> problems;
    if (text.empty() || text.back() != '\n') {
        problems.push_back("the page must end with a newline");
    }
    std::set<std::string> helped;
    std::set<std::string> closed;  // families whose samples have ended
    // Stays out of `closed` until a sample of another family arrives, so a check for samples
    // already seen has to look at both.
    std::string current;           // the family of the last sample
    std::set<std::string> series;
    size_t begin = 0;
    int number = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        // A last line without a newline is still read; `begin` then lands one past the end of the
        // text and the loop stops.
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        auto problem = [&](const std::string& what) {
            problems.push_back("line " + std::to_string(number) + ": " + what + ": " + line);
        };
        if (line.empty()) {
            problem("an empty line");
            continue;
        }
        if (line[0] == '#') {
            // rfind with position 0 tests for a prefix. Both prefixes are seven characters long
            // and differ at index 2, which is why the name starts at 7 and line[2] tells them
            // apart.
            if (line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0) {
                const bool help = line[2] == 'H';
                size_t at = 7;
                std::string name;
                if (!ReadName(line, at, name, false) || at >= line.size() || line[at] != ' ') {
                    problem("a malformed comment");
                    continue;
                }
                std::string rest = line.substr(at + 1);
                if (help) {
                    if (!helped.insert(name).second) {
                        problem("a second HELP");
                    }
                } else {
                    static const std::set<std::string> kTypes = {"counter", "gauge", "histogram", "summary",
                                                                 "untyped"};
                    if (!kTypes.count(rest)) {
                        problem("an unknown type");
                    }
                    if (page.types.count(name)) {
                        problem("a second TYPE");
                    }
                    if (closed.count(name) || current == name) {
                        problem("a TYPE after the family's samples");
                    }
                    // The type is kept even when it was just reported, so the samples that follow
                    // are not also reported as lacking a TYPE.
                    page.types[name] = rest;
                }
            } else {
                problem("a comment that is neither HELP nor TYPE");
            }
            continue;
        }
        MetricSample sample;
        size_t at = 0;
        if (!ReadName(line, at, sample.name, false)) {
            problem("a malformed metric name");
            continue;
        }
        bool broken = false;
        if (at < line.size() && line[at] == '{') {
            ++at;
            while (!broken && at < line.size() && line[at] != '}') {
                std::string label;
                // The length test comes first because both the '=' and the opening quote after it
                // are about to be read.
                if (!ReadName(line, at, label, true) || at + 1 >= line.size() || line[at] != '=' ||
                    line[at + 1] != '"') {
                    broken = true;
                    break;
                }
                at += 2;
                std::string value;
                // Tells a value that ended with its quote from one where the line ran out,
                // including a line whose last character is a lone backslash.
                bool closedQuote = false;
                while (at < line.size()) {
                    char c = line[at++];
                    if (c == '"') {
                        closedQuote = true;
                        break;
                    }
                    if (c == '\\') {
                        if (at >= line.size()) {
                            break;
                        }
                        char e = line[at++];
                        if (e == 'n') {
                            value += '\n';
                        } else if (e == '\\' || e == '"') {
                            value += e;
                        } else {
                            // The break leaves just the loop over the value; `broken` carries the
                            // failure out to the loop over the labels.
                            broken = true;
                            break;
                        }
                    } else {
                        value += c;
                    }
                }
                // emplace refuses a key it already holds, so a label name given twice makes the
                // line malformed.
                if (!closedQuote || broken || !sample.labels.emplace(label, value).second) {
                    broken = true;
                    break;
                }
                // A comma right before the closing brace is accepted, as in {a="1",}: the loop
                // then meets the brace and ends.
                if (at < line.size() && line[at] == ',') {
                    ++at;
                }
            }
            if (broken || at >= line.size() || line[at] != '}') {
                problem("malformed labels");
                continue;
            }
            ++at;
        }
        if (at >= line.size() || line[at] != ' ') {
            problem("no value");
            continue;
        }
        // For `m 3 1700` this is "3 1700", which splits into the value "3" and the timestamp
        // "1700". Without a second space, find gives npos and substr takes everything as the
        // value.
        std::string rest = line.substr(at + 1);
        // An optional timestamp after the value.
        std::string valueText = rest.substr(0, rest.find(' '));
        auto value = ReadValue(valueText);
        if (!value) {
            problem("a value that is not a number");
            continue;
        }
        if (rest.find(' ') != std::string::npos) {
            std::string stamp = rest.substr(rest.find(' ') + 1);
            if (stamp.empty() || stamp.find_first_not_of("-0123456789") != std::string::npos) {
                problem("a malformed timestamp");
                continue;
            }
        }
        sample.value = *value;
        // Uses the types declared up to this line, so a TYPE that comes later does not help a
        // sample above it.
        const std::string family = FamilyOf(sample.name, page.types);
        auto type = page.types.find(family);
        if (type == page.types.end()) {
            problem("a sample without a TYPE");
        }
        // A change of family closes the one before. In the order a, b, a, the third sample finds
        // `a` already closed and is reported.
        if (family != current) {
            if (closed.count(family)) {
                problem("the family's samples are not together");
            }
            if (!current.empty()) {
                closed.insert(current);
            }
            current = family;
        }
        // The labels come from a sorted map, so m{a="1",b="2"} and m{b="2",a="1"} give the same
        // key and count as one series.
        std::string key = sample.name;
        for (const auto& [k, v] : sample.labels) {
            key += "\x1f" + k + "=" + v;
        }
        if (!series.insert(key).second) {
            problem("a series given twice");
        }
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // reported as well.
        if (type != page.types.end() && type->second == "counter" && !(sample.value >= 0)) {
            problem("a counter below zero");
        }
        page.samples.push_back(std::move(sample));
    }

    // Histograms: per label set, buckets ascending in `le`, counts never falling, +Inf == _count.
    for (const auto& [family, type] : page.types) {
        if (type != "histogram") {
            continue;
        }
        // Keyed by the labels without `le`, so the buckets of one series gather in one list, as
        // pairs of bound and count, under the same key as their _count and _sum.
        std::map<std::map<std::string, std::string>, std::vector<std::pair<double, double>>> buckets;
        std::map<std::map<std::string, std::string>, double> counts;
        std::set<std::map<std::string, std::string>> sums;
        for (const auto& sample : page.samples) {
            auto labels = sample.labels;
            if (sample.name == family + "_bucket") {
                auto le = labels.find("le");
                if (le == labels.end()) {
                    problems.push_back(family + ": a bucket without \"le\"");
                    continue;
                }
                auto bound = ReadValue(le->second);
                if (!bound) {
                    problems.push_back(family + ": a bucket bound that is not a number");
                    continue;
                }
                labels.erase("le");
                buckets[labels].push_back({*bound, sample.value});
            } else if (sample.name == family + "_count") {
                counts[labels] = sample.value;
            } else if (sample.name == family + "_sum") {
                sums.insert(labels);
            } else if (sample.name == family) {
                problems.push_back(family + ": a histogram sample without a suffix");
            }
        }
        for (const auto& [labels, list] : buckets) {
            for (size_t i = 1; i < list.size(); ++i) {
                // The negated comparison also reports equal bounds and NaN, not just falling ones.
                if (!(list[i].first > list[i - 1].first)) {
                    problems.push_back(family + ": bucket bounds not ascending");
                }
                if (list[i].second < list[i - 1].second) {
                    problems.push_back(family + ": bucket counts falling");
                }
            }
            // With ascending bounds the infinite one can only come last, so looking at the last
            // bucket is enough.
            if (list.empty() || !std::isinf(list.back().first)) {
                // Presence is tested before the lookup because operator[] would create a zero
                // entry for a missing label set. A series without a _count is therefore reported
                // here as differing.
                problems.push_back(family + ": no +Inf bucket");
            } else if (!counts.count(labels) || counts[labels] != list.back().second) {
                problems.push_back(family + ": _count differs from the +Inf bucket");
            }
            if (!sums.count(labels)) {
                problems.push_back(family + ": no _sum");
            }
        }
    }
    return problems;
}

}  // namespace service::testing
