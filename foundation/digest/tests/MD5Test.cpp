/*
 * Checks the digest code against published results, against itself when the input is cut into
 * pieces, and for a cleared context at the end. The piecewise and wiping tests call the three
 * steps directly, while the suite goes through the one-call helper.
 */
#include "MD5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DigestCase {
    const char* input;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
constexpr DigestCase kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5Test, RfcSuiteInLowerCaseHex) {
    for (const auto& c : kRfcSuite) EXPECT_EQ(MD5HexDigest(c.input), c.digest) << '"' << c.input << '"';
}

TEST(MD5Test, PiecewiseUpdatesMatchOneUpdate) {
    std::string input;
    // 31 is odd, so the low byte runs through all 256 values before it repeats; a misplaced block
    // would change the digest.
    for (int i = 0; i < 1000; ++i) input.push_back(static_cast<char>(i * 31 + 7));
    const std::string whole = MD5HexDigest(input);
    // The sizes lie around the limits at 56 and 64 bytes, where padding or a full block changes
    // the path; 999 leaves a single byte for the second update.
    for (size_t step : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 999u}) {
        MD5Context context;
        MD5Init(&context);
        for (size_t at = 0; at < input.size(); at += step) {
            const size_t n = std::min(step, input.size() - at);
            MD5Update(&context, reinterpret_cast<const uint8_t*>(input.data() + at), n);
        }
        uint8_t digest[16];
        MD5Final(digest, &context);
        std::string hex;
        for (uint8_t b : digest) {
            static const char d[] = "0123456789abcdef";
            hex += d[b >> 4];
            hex += d[b & 15];
        }
        EXPECT_EQ(hex, whole) << "step " << step;
    }
}

TEST(MD5Test, FinalWipesTheContext) {
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>("secret"), 6);
    uint8_t digest[16];
    MD5Final(digest, &context);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&context);
    // Covers the state, the counts and the buffer, which held the six input bytes; the first
    // non-zero byte stops the test.
    for (size_t i = 0; i < sizeof(context); ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

}  // namespace
