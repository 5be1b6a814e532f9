/*
 * Tests the incremental HTTP request reader and the per-address limiter. The reader is handed
 * bytes in pieces through Feed, pauses once the head is read until ReadBody is called, and ends in
 * Complete or Failed; the tests check the parsed request, the failure status and how many bytes it
 * holds. The limiter is given the time as an argument, so its waits are checked exactly and
 * without sleeping.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/util/AddressLimiter.h"
#include "service/http/HttpRequestReader.h"

namespace service::testing {
namespace {

using State = HttpRequestReader::State;

HttpReadLimits SmallLimits() {
    // In order: 256 bytes of head, 8 headers and 64 bytes of body, small enough for the cases
    // below to step just over them.
    return HttpReadLimits{256, 8, 64};
}

/// Feeds `bytes` in pieces of `piece` bytes, going on to the body after the head as the server
/// does; returns the bytes left over once the reader stopped.
std::string FeedAll(HttpRequestReader& reader, const std::string& bytes, size_t piece) {
    size_t at = 0;
    while (at < bytes.size()) {
        // Feed may take fewer bytes than it is offered, for example at the end of the head, so the
        // position moves by what was used and the rest is offered again.
        size_t used = reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
        at += used;
        // Comes before the check for Complete, since a request without a body can be finished by
        // ReadBody alone. Checking first would feed the reader bytes of the next request.
        if (reader.GetState() == State::HeadDone) {
            reader.ReadBody();
        }
        if (reader.GetState() == State::Complete || reader.GetState() == State::Failed) {
            break;
        }
        // Ends the loop when no byte was taken, which would otherwise repeat for ever at the same
        // position.
        if (used == 0 && reader.GetState() != State::HeadDone) {
            break;
        }
    }
    return bytes.substr(at);
}

// Whatever the pieces the bytes arrive in, the reader sees the same request and stops exactly at
// its end, leaving the next request untouched.
TEST(HttpRequestReaderTest, ReadsTheSameRequestWhateverThePiecesAndStopsAtItsEnd) {
    // Chunk sizes are hexadecimal: 5 for "hello" and 1A, or 26, for the space and 25 letters after
    // it, 31 body bytes in all. The query, the chunk extension and the trailer must not end up in
    // the path or the body.
    const std::string chunked =
        "POST /v1/login?x=1 HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nAuthorization: Bearer "
        "t\r\n\r\n"
        "5;ext=1\r\nhello\r\n1A\r\n abcdefghijklmnopqrstuvwxy\r\n0\r\nTrailer: x\r\n\r\n";
    // Starts with an empty line, which the reader has to skip, and asks for keep-alive because
    // HTTP/1.0 closes by default.
    const std::string sized =
        "\r\nPOST /p HTTP/1.0\r\nContent-Length: 3\r\nConnection: keep-alive\r\n\r\nabc";
    const std::string next = "GET /health HTTP/1.1\r\n\r\n";
    struct Case {
        std::string bytes;
        std::string path;
        std::string body;
        bool keepAlive;
    };
    // The four cases cover both defaults and both overrides of keepAlive: HTTP/1.1 stays open
    // unless told to close, HTTP/1.0 closes unless told to stay.
    const Case cases[] = {
        {chunked, "/v1/login", "hello abcdefghijklmnopqrstuvwxy", true},
        {sized, "/p", "abc", true},
        {"GET /health HTTP/1.1\r\nConnection: close\r\n\r\n", "/health", "", false},
        {"GET / HTTP/1.0\r\n\r\n", "/", "", false},
    };
    for (const auto& c : cases) {
        // Pieces of one byte split every line ending and chunk size across calls; 4096 hands over
        // the request and the whole of the next one at once.
        for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{4096}}) {
            HttpRequestReader reader(HttpReadLimits{});
            std::string rest = FeedAll(reader, c.bytes + next, piece);
            ASSERT_EQ(reader.GetState(), State::Complete)
                << c.bytes << " in pieces of " << piece << ": " << reader.FailureMessage();
            EXPECT_EQ(reader.Request().path, c.path);
            EXPECT_EQ(reader.Request().body, c.body);
            EXPECT_EQ(reader.Request().keepAlive, c.keepAlive);
            EXPECT_EQ(rest, next) << c.bytes << " in pieces of " << piece;
        }
    }
    HttpRequestReader reader(HttpReadLimits{});
    FeedAll(reader, chunked, 4096);
    EXPECT_EQ(reader.Request().Header("authorization"), "Bearer t");
    // The same reader then takes a second request, so nothing of the chunked one may linger after
    // Reset.
    reader.Reset();
    FeedAll(reader, next, 4096);
    EXPECT_EQ(reader.GetState(), State::Complete);
    EXPECT_EQ(reader.Request().method, "GET");
}

TEST(HttpRequestReaderTest, MalformedAndOversizeRequestsFailWithTheirStatus) {
    const std::string longHead = "GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n";
    std::string manyHeaders = "GET / HTTP/1.1\r\n";
    // Nine headers are one over the limit of 8, yet the head is only 90 bytes, so it is the count
    // that fails and not the 256 bytes.
    for (int i = 0; i < 9; ++i) {
        manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
    }
    manyHeaders += "\r\n";
    struct Case {
        std::string bytes;
        int status;
    };
    // Sizes sit just past the limits: Content-Length 65 and chunk size 41 (hexadecimal for 65)
    // against 64, and chunks of 32 + 32 + 1. The chunk size of twenty f digits does not fit in 64
    // bits and must give 413 instead of wrapping to a small number. The case with a NUL passes its
    // length, 24, because a string built from the bare literal would end at the NUL.
    const Case cases[] = {
        {"GET /\r\n\r\n", 400},
        {"GET / HTTP/1.1 extra\r\n\r\n", 400},
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"GET / FTP/1.0\r\n\r\n", 400},
        {"GET nopath HTTP/1.1\r\n\r\n", 400},
        {"G(T / HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nNo colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nName : v\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nA: 1\r\n folded\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nA: x\ny\r\n\r\n", 400},
        {std::string("GET / HTTP/1.1\r\nA: \0\r\n\r\n", 24), 400},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 65\r\n\r\n", 413},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
        {"POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nExpect: 200-ok\r\n\r\n", 417},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcd\r\n", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\nabc\r\n", 400},
        // Over the body limit from the size line alone, and from chunks that add up past it.
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n", 413},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\n", 413},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n" + std::string(32, 'a') + "\r\n20\r\n" +
             std::string(32, 'b') + "\r\n1\r\n",
         413},
        {longHead, 431},
        {manyHeaders, 431},
    };
    for (const auto& c : cases) {
        HttpRequestReader reader(SmallLimits());
        FeedAll(reader, c.bytes, 4096);
        EXPECT_EQ(reader.GetState(), State::Failed) << c.bytes;
        EXPECT_EQ(reader.FailureStatus(), c.status) << c.bytes << ": " << reader.FailureMessage();
        // The head limit plus the body limit plus four bytes; even a refused request may not make
        // the reader hold more.
        EXPECT_LE(reader.HeldBytes(), 256u + 64u + 4u) << c.bytes;
    }
}

// A body sent endlessly is refused once it passes the limit: the reader never holds more.
TEST(HttpRequestReaderTest, AnEndlessChunkedBodyIsRefusedAtTheLimit) {
    HttpRequestReader reader(SmallLimits());
    std::string head = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    FeedAll(reader, head, 4096);
    ASSERT_EQ(reader.GetState(), State::Body);
    // 13 bytes on the wire carry 8 of body. Eight chunks fill the 64 allowed and the ninth goes
    // past, after 9 x 13 = 117 bytes, well below the 200 checked at the end.
    const std::string chunk = "8\r\n12345678\r\n";
    size_t fed = 0;
    // The cap on fed ends the loop even if the reader never refuses, so that such a fault fails
    // the test and does not hang it.
    while (reader.GetState() == State::Body && fed < 1'000'000) {
        size_t used = reader.Feed(chunk.data(), chunk.size());
        ASSERT_GT(used, 0u);
        fed += chunk.size();
        // The 47 bytes of head are not allowed for here: with a full body they would make 111,
        // over the 80 permitted, so they must no longer be held.
        EXPECT_LE(reader.HeldBytes(), 64u + 16u);
    }
    EXPECT_EQ(reader.GetState(), State::Failed);
    EXPECT_EQ(reader.FailureStatus(), 413);
    EXPECT_LT(fed, 200u);
}

TEST(AddressLimiterTest, HoldsOffAnAddressPastItsBurstUntilItEarnsATryBack) {
    // A burst of 3, 6 earned back per minute, and 100 addresses remembered.
    AddressLimiter limiter(AddressLimits{3, 6, 100});  // one try back every 10 s
    auto t0 = AddressLimiter::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) {
        // HeldOff only asks and Failed is what spends: three of each use up exactly the burst of
        // 3.
        EXPECT_EQ(limiter.HeldOff("a", t0).count(), 0) << i;
        limiter.Failed("a", t0);
    }
    EXPECT_EQ(limiter.HeldOff("a", t0), std::chrono::seconds(10));
    EXPECT_EQ(limiter.HeldOff("b", t0).count(), 0) << "other addresses are not held off";
    EXPECT_GT(limiter.HeldOff("a", t0 + std::chrono::seconds(9)).count(), 0);
    EXPECT_EQ(limiter.HeldOff("a", t0 + std::chrono::seconds(10)).count(), 0);
    // Ten seconds earn one try, not a new burst, so a single failure holds the address off again.
    limiter.Failed("a", t0 + std::chrono::seconds(10));
    EXPECT_GT(limiter.HeldOff("a", t0 + std::chrono::seconds(10)).count(), 0);
}

// As a rate limit every call spends, a refused one spends nothing, and a refund gives back what a
// call that did not count took, never past the burst.
TEST(AddressLimiterTest, TrySpendCountsCallsAndARefundGivesOneBack) {
    AddressLimiter limiter(AddressLimits{2, 6, 100});  // one back every 10 s
    auto t0 = AddressLimiter::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_EQ(limiter.TrySpend("a", t0).count(), 0);
    EXPECT_EQ(limiter.TrySpend("a", t0).count(), 0);
    EXPECT_EQ(limiter.TrySpend("a", t0), std::chrono::seconds(10));
    // Half a try has been earned after 5 s, so 5 s remain. Had the refused call spent one, the
    // wait would be longer.
    EXPECT_EQ(limiter.TrySpend("a", t0 + std::chrono::seconds(5)), std::chrono::seconds(5))
        << "a refused call spends nothing";
    EXPECT_EQ(limiter.TrySpend("b", t0).count(), 0) << "each key has its own bucket";
    // The refund lifts the half try to one and a half: the next call passes and leaves a half, so
    // the one after it is refused.
    limiter.Refund("a", t0 + std::chrono::seconds(5));
    EXPECT_EQ(limiter.TrySpend("a", t0 + std::chrono::seconds(5)).count(), 0);
    EXPECT_GT(limiter.TrySpend("a", t0 + std::chrono::seconds(5)).count(), 0);
    // A refund never lifts a bucket past its burst.
    for (int i = 0; i < 5; ++i) {
        // One of the two was spent above, so five refunds would give six without the cap. Two
        // calls pass and the third is refused, which shows a bucket of 2.
        limiter.Refund("b", t0);
    }
    EXPECT_EQ(limiter.TrySpend("b", t0).count(), 0);
    EXPECT_EQ(limiter.TrySpend("b", t0).count(), 0);
    EXPECT_GT(limiter.TrySpend("b", t0).count(), 0);
}

TEST(AddressLimiterTest, RemembersABoundedNumberOfAddresses) {
    AddressLimiter limiter(AddressLimits{2, 60, 100});
    auto now = AddressLimiter::Clock::time_point{} + std::chrono::hours(1);
    limiter.Failed("held", now);
    limiter.Failed("held", now);
    for (int i = 0; i < 1000; ++i) {
        // One try comes back per second, but the whole loop covers just 1 s, so no address has
        // refilled by its end. The bound must therefore hold by dropping addresses that still have
        // a failure against them.
        now += std::chrono::milliseconds(1);
        limiter.Failed("guess-" + std::to_string(i), now);
        EXPECT_LE(limiter.Remembered(), 101u);
    }
}

}  // namespace
}  // namespace service::testing
