/*
 * Runs hand-written messages through the parser and checks the result code and the bytes consumed
 * for complete, partial, oversized and unknown input, then the values decoded from one encoding
 * list.
 */
#include "GatewayClientParser.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<std::uint8_t>;

TEST(GatewayClientParser, MessagesAndBounds)
{
    const struct {
        const char* name;
        Bytes bytes;
        int result;
        std::size_t used;
    } cases[] = {
        {"SetPixelFormat", Bytes(20, 0), 0, 20},
        {"SetPixelFormat partial", Bytes(19, 0), 1, 0},
        {"SetEncodings", Bytes {2, 0, 0, 2, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0x21}, 0, 12},
        {"SetEncodings too many", Bytes {2, 0, 0x04, 0x01}, -1, 0},
        {"UpdateRequest", Bytes {3, 1, 0, 0, 0, 0, 1, 0, 1, 0}, 0, 10},
        {"Key", Bytes {4, 1, 0, 0, 0, 0, 0, 0x61}, 0, 8},
        {"Pointer", Bytes {5, 1, 0, 2, 0, 3}, 0, 6},
        {"CutText", Bytes {6, 0, 0, 0, 0, 0, 0, 2, 'h', 'i'}, 0, 10},
        {"CutText waiting", Bytes {6, 0, 0, 0, 0, 0, 0, 2, 'h'}, 1, 0},
        {"CutText too long", Bytes {6, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, -1, 0},
        {"unknown", Bytes {9}, -1, 0},
    };
    for (const auto& c : cases) {
        // Starts at 0, so the partial and malformed rows also prove that Parse leaves used alone
        // unless it returns 0.
        std::size_t used = 0;
        GatewayClientMessage message;
        EXPECT_EQ(GatewayClientParser::Parse(c.bytes.data(), c.bytes.size(), &used, &message), c.result) << c.name;
        EXPECT_EQ(used, c.used) << c.name;
    }
    std::size_t used = 0;
    GatewayClientMessage message;
    const Bytes encodings = {2, 0, 0, 2, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0x21};
    GatewayClientParser::Parse(encodings.data(), encodings.size(), &used, &message);
    // The second entry, 0xFFFFFF21, is 2^32 - 223, so it must come out negative once read as a
    // signed number.
    EXPECT_EQ(message.encodings, (std::vector<std::int32_t> {7, -223}));
}
