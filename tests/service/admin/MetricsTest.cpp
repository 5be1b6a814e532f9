/*
 * Feeds hand-made call records and gauge callbacks to ServerMetrics, renders the page as text and
 * reads it back through ParseMetrics, so the checks look up samples by name and labels instead of
 * comparing whole strings. Calls and gauges have to go in before Render, since the page is parsed
 * from that one string. The reader serves as the judge here, so a separate table of broken pages
 * and one sound page test the reader itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/admin/ServerMetrics.h"
#include "service/api/Error.h"
#include "tests/service/PrometheusText.h"

namespace service::testing {
namespace {

using ::testing::IsEmpty;
using ::testing::Not;

// Fills CallRecord by position, so the argument order has to follow its field order. The defaults
// describe a plain call with no notes and no rate limiting.
CallRecord Record(const char* listener, const char* route, int status, std::chrono::microseconds latency,
                  const CallNotes* notes = nullptr, bool rateLimited = false) {
    return CallRecord{listener, route, status, latency, notes, rateLimited};
}

// The page counts what it was told, puts each latency in the right buckets, and reads back through
// the strict reader with every value where it belongs.
TEST(ServerMetricsTest, ThePageCountsCallsAndPlacesLatenciesInTheirBuckets) {
    ServerMetrics metrics;
    // Passed by address below, so it must be alive during that OnCall. Its error code is what the
    // store error count of 1 rests on.
    CallNotes storeFailed;
    storeFailed.errorCode = errc::kStorage;
    metrics.OnCall(Record("player", "/v1/day/start", 200, std::chrono::microseconds(300)));
    metrics.OnCall(Record("player", "/v1/day/start", 200, std::chrono::microseconds(3000)));
    metrics.OnCall(Record("player", "/v1/day/start", 500, std::chrono::microseconds(40000), &storeFailed));
    metrics.OnCall(Record("player", "/v1/login", 429, std::chrono::microseconds(0), nullptr, true));
    metrics.OnCall(Record("admin", "other", 404, std::chrono::microseconds(20'000'000)));
    // Captured by reference and changed after AddGauge: a gauge sampled at registration would show
    // 3, one sampled by Render shows 7. The variable has to outlive the Render call.
    int open = 3;
    metrics.AddGauge("bungeo_open_connections", "Connections open now.", "player", [&] { return open; });
    metrics.AddGauge("bungeo_open_connections", "Connections open now.", "admin", [] { return 1.0; });
    open = 7;

    MetricsPage page;
    const std::string text = metrics.Render();
    ASSERT_THAT(ParseMetrics(text, page), IsEmpty()) << text;
    // A missing series becomes -1, which no check here expects, so an absent sample cannot pass
    // for a real 0.
    auto value = [&](const std::string& name, const std::map<std::string, std::string>& labels) {
        return page.Value(name, labels).value_or(-1);
    };
    EXPECT_EQ(value("bungeo_requests_total",
                    {{"listener", "player"}, {"route", "/v1/day/start"}, {"status", "200"}}),
              2);
    EXPECT_EQ(value("bungeo_requests_total",
                    {{"listener", "player"}, {"route", "/v1/day/start"}, {"status", "500"}}),
              1);
    const std::map<std::string, std::string> start = {{"listener", "player"}, {"route", "/v1/day/start"}};
    // Buckets are cumulative: each counts all calls up to its bound. The three calls took 0.0003,
    // 0.003 and 0.04 s, so the count rises to 1 at 0.0005, to 2 at 0.005 and to 3 at 0.05, and
    // stays level in between.
    auto bucket = [&](const char* le) {
        auto labels = start;
        labels["le"] = le;
        return value("bungeo_request_duration_seconds_bucket", labels);
    };
    EXPECT_EQ(bucket("0.0005"), 1);
    EXPECT_EQ(bucket("0.0025"), 1);
    EXPECT_EQ(bucket("0.005"), 2);
    EXPECT_EQ(bucket("0.025"), 2);
    EXPECT_EQ(bucket("0.05"), 3);
    EXPECT_EQ(bucket("+Inf"), 3);
    // 0.0003 + 0.003 + 0.04 = 0.0433, compared with a tolerance because the sum is floating point.
    EXPECT_NEAR(value("bungeo_request_duration_seconds_sum", start), 0.0433, 1e-9);
    // Slower than the last bound: only in +Inf.
    EXPECT_EQ(value("bungeo_request_duration_seconds_bucket",
                    {{"listener", "admin"}, {"route", "other"}, {"le", "10"}}),
              0);
    // Together with the 0 in the bucket for 10 s, this shows the 20 s call was recorded and not
    // dropped.
    EXPECT_EQ(value("bungeo_request_duration_seconds_count", {{"listener", "admin"}, {"route", "other"}}), 1);
    EXPECT_EQ(value("bungeo_rate_limited_total", {{"listener", "player"}}), 1);
    EXPECT_EQ(value("bungeo_store_errors_total", {{"listener", "player"}, {"route", "/v1/day/start"}}), 1);
    EXPECT_EQ(value("bungeo_open_connections", {{"listener", "player"}}), 7)
        << "gauges are read at rendering";
    EXPECT_EQ(value("bungeo_open_connections", {{"listener", "admin"}}), 1);
    // No batch is recorded in this test, yet the family must still be declared. Indexing a missing
    // name yields an empty type, which fails the comparison.
    EXPECT_EQ(page.types["bungeo_write_batch_jobs"], "histogram");
}

TEST(ServerMetricsTest, LabelValuesAreEscapedAsTheFormatWants) {
    // Holds a double quote, a backslash and a line feed; the round trip must give back the same
    // seven characters.
    const std::string odd = "a\"b\\c\nd";
    MetricsPage page;
    const std::string text = "# TYPE x counter\nx{v=\"" + EscapeLabel(odd) + "\"} 1\n";
    ASSERT_THAT(ParseMetrics(text, page), IsEmpty()) << text;
    // Stops the test before samples[0] could be read from an empty list.
    ASSERT_EQ(page.samples.size(), 1u);
    EXPECT_EQ(page.samples[0].labels.at("v"), odd);
}

// The reader is only worth its verdict if it refuses what a scraper would refuse.
TEST(ServerMetricsTest, TheStrictReaderRefusesBrokenPages) {
    // Shared header of the histogram cases, so that each differs from a valid histogram in its
    // sample lines.
    const std::string histogram = "# TYPE h histogram\n";
    const struct {
        const char* why;
        std::string text;
    } broken[] = {
        {"no TYPE", "x 1\n"},
        {"no final newline", "# TYPE x counter\nx 1"},
        {"an empty line", "# TYPE x counter\n\nx 1\n"},
        {"an unknown comment", "# TYPE x counter\n# hello\nx 1\n"},
        {"an unknown type", "# TYPE x meter\nx 1\n"},
        {"a second TYPE", "# TYPE x counter\n# TYPE x counter\nx 1\n"},
        {"TYPE after samples", "# TYPE x counter\nx 1\n# TYPE y gauge\ny 1\n# TYPE x counter\n"},
        {"a series twice", "# TYPE x counter\nx{a=\"1\"} 1\nx{a=\"1\"} 2\n"},
        {"a family split", "# TYPE x counter\n# TYPE y gauge\nx 1\ny 1\nx{a=\"2\"} 1\n"},
        {"an unquoted label", "# TYPE x counter\nx{a=1} 1\n"},
        {"a bad escape", "# TYPE x counter\nx{a=\"\\t\"} 1\n"},
        {"an unclosed label", "# TYPE x counter\nx{a=\"1} 1\n"},
        {"a label twice", "# TYPE x counter\nx{a=\"1\",a=\"2\"} 1\n"},
        {"a bad name", "# TYPE 1x counter\n1x 1\n"},
        {"a value that is not a number", "# TYPE x counter\nx one\n"},
        {"no value", "# TYPE x counter\nx\n"},
        {"a counter below zero", "# TYPE x counter\nx -1\n"},
        {"falling buckets", histogram +
                                "h_bucket{le=\"1\"} 5\nh_bucket{le=\"2\"} 4\nh_bucket{le=\"+Inf\"} 5\n"
                                "h_sum 1\nh_count 5\n"},
        {"no +Inf bucket", histogram + "h_bucket{le=\"1\"} 5\nh_sum 1\nh_count 5\n"},
        {"+Inf apart from the count", histogram + "h_bucket{le=\"+Inf\"} 5\nh_sum 1\nh_count 6\n"},
        {"no sum", histogram + "h_bucket{le=\"+Inf\"} 5\nh_count 5\n"},
        {"a bucket without le", histogram + "h_bucket 5\nh_sum 1\nh_count 5\n"},
    };
    // Each text gets a fresh page, so families from one case cannot cause the refusal of the next.
    // A wrongly accepted page is reported by its reason and the loop goes on.
    for (const auto& page : broken) {
        MetricsPage parsed;
        EXPECT_THAT(ParseMetrics(page.text, parsed), Not(IsEmpty())) << page.why;
    }
    // The counterpart to the table: a reader that refused everything would pass the loop above but
    // fail here. The buckets rise from 4 to 5 and +Inf equals the count, while the gauge shows
    // that HELP, a negative value with an exponent and a trailing timestamp are accepted.
    MetricsPage sound;
    EXPECT_THAT(
        ParseMetrics(histogram + "h_bucket{le=\"1\"} 4\nh_bucket{le=\"+Inf\"} 5\nh_sum 1.5\nh_count 5\n"
                                 "# HELP g A gauge.\n# TYPE g gauge\ng -2.5e3 1700000000000\n",
                     sound),
        IsEmpty());
}

}  // namespace
}  // namespace service::testing
