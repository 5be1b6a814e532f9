#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "service/util/Digest.h"
#include "service/util/FrameClock.h"
#include "service/util/Hex.h"
#include "service/util/SecureRandom.h"
#include "service/util/Sha256.h"

namespace service {
namespace {

std::string HexOf(const Digest& digest) {
    return HexEncode(digest.data(), digest.size());
}

// Session hashes already stored were made with SHA-256: the library's digest must be the same
// function, or every stored session would stop working. FIPS 180-4 examples and the padding edges.
TEST(DigestTest, IsSha256) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexOf(Sha256Of(c.input)), c.digest) << "input of " << c.input.size() << " bytes";
    }
}

// The browser build's own SHA-256 must give the very digests OpenSSL gives, or a ticket made on one
// would not open a record kept by the other: every length through three blocks (all the padding
// cases) of varied bytes, and one long run.
TEST(DigestTest, PortableSha256IsOpenSslsSha256) {
    std::string text;
    for (size_t n = 0; n <= 200; ++n) {
        const Digest portable = Sha256Portable(text.data(), text.size());
        EXPECT_EQ(HexOf(portable), HexOf(Sha256Of(text))) << "input of " << n << " bytes";
        text.push_back(static_cast<char>((n * 131 + 7) & 0xff));
    }
    const std::string million(1'000'000, 'a');
    EXPECT_EQ(HexOf(Sha256Portable(million.data(), million.size())),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    const Digest a = Sha256Of("ticket");
    Digest b = a;
    EXPECT_TRUE(SameBytesConstantTime(a.data(), b.data(), a.size()));
    b[31] ^= 1;
    EXPECT_FALSE(SameBytesConstantTime(a.data(), b.data(), a.size()));
}

TEST(DigestTest, SameDigestComparesEveryByte) {
    const Digest base = Sha256Of("ticket");
    EXPECT_TRUE(SameDigest(base, base));
    for (size_t at : {size_t{0}, size_t{15}, size_t{31}}) {
        Digest other = base;
        other[at] ^= 0x80;
        EXPECT_FALSE(SameDigest(base, other)) << "differs at byte " << at;
    }
}

TEST(HexTest, RoundTripsAndRejectsMalformedText) {
    const unsigned char bytes[] = {0x00, 0x7f, 0x80, 0xff, 0x0a};
    std::string text = HexEncode(bytes, sizeof bytes);
    EXPECT_EQ(text, "007f80ff0a");
    auto decoded = HexDecode(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, std::vector<unsigned char>(std::begin(bytes), std::end(bytes)));
    EXPECT_TRUE(HexDecode("ABcd"));
    // One odd length, then bad digits in both places, in the second place only, and a leading
    // space that a lenient number parser would skip.
    for (const char* bad : {"abc", "zz", "0g", " 0"}) {
        EXPECT_FALSE(HexDecode(bad)) << bad;
    }
}

TEST(SecureRandomTest, TokensHaveTheLengthAskedAndDoNotRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string token = SecureRandom::HexToken(32);
        // Two hex digits for each of the 32 bytes.
        ASSERT_EQ(token.size(), 64u);
        ASSERT_TRUE(HexDecode(token));
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// The frames' steps add up to the clock's time exactly, whatever fractions of a millisecond they
// carry; a frame of nothing or of no number moves it not at all.
TEST(FrameClockTest, MovesByTheSumOfTheFramesWithoutDrift) {
    struct Case {
        const char* what;
        double step;
        int frames;
        int64_t movedMs;
    };
    const Case cases[] = {
        {"sixty frames of a sixtieth of a second", 1.0 / 60, 60, 1000},
        {"a thousand frames of 0.4 ms", 0.0004, 1000, 400},
        {"frames below a millisecond are not lost", 0.0009, 10, 9},
        {"a whole day of frames", 1.0 / 60, 60 * 60 * 24 * 60, 86'400'000},
        {"a negative step", -1, 5, 0},
        {"not a number", std::nan(""), 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameClock clock(std::chrono::milliseconds(1'000'000));
        for (int i = 0; i < c.frames; ++i) {
            clock.AdvanceSeconds(c.step);
        }
        EXPECT_NEAR(static_cast<double>(clock.Now().count() - 1'000'000), static_cast<double>(c.movedMs), 1);
    }
    FrameClock jump(std::chrono::milliseconds(0));
    jump.Advance(std::chrono::seconds(40));
    EXPECT_EQ(jump.Now().count(), 40'000);
}

}  // namespace
}  // namespace service
