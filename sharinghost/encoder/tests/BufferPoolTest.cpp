/*
 * Pins down the exact numbers that the buffer pool, the result queue, the compact length code and
 * the encoder's level setters have to produce. Each test builds its own objects, so none depends
 * on another having run. ASSERT guards the steps whose pointers or order later lines rely on, and
 * EXPECT checks the figures.
 */
#include "BufferPool.h"
#include "CRectEncoder.h"
#include "ResultQueue.h"
#include "TightCompactLength.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(BufferPool, RoundsRequestsUpAndFillsBlocksFirstFit)
{
    BufferPool pool;
    std::uint8_t* a = nullptr;
    std::uint8_t* b = nullptr;
    ASSERT_EQ(pool.Request(10, &a), 0);
    ASSERT_EQ(pool.Request(3, &b), 0);
    // 10 → 12 bytes, so the second request starts 12 bytes in, in the same 200-byte block.
    EXPECT_EQ(b - a, 12);
    EXPECT_EQ(pool.BlocksInUse(), 1u);
    EXPECT_EQ(pool.TotalBytes(), 200u);
    std::uint8_t* big = nullptr;
    // A size already divisible by four still grows by four, hence the 1004 below, and that is too
    // big for the 200-byte block.
    ASSERT_EQ(pool.Request(1000, &big), 0);
    EXPECT_EQ(pool.BlocksInUse(), 2u);
    EXPECT_EQ(pool.BlockSize(), 1004u);
    EXPECT_EQ(pool.Request(0, &a), -1);
    EXPECT_EQ(pool.Request(0x10000000, &a), -1);
}

TEST(BufferPool, ResetKeepsOnlyBlocksOfTheLargestSize)
{
    BufferPool pool;
    std::uint8_t* p = nullptr;
    ASSERT_EQ(pool.Request(100, &p), 0);
    ASSERT_EQ(pool.Request(5000, &p), 0);
    pool.Reset();
    EXPECT_EQ(pool.BlocksInUse(), 1u);
    EXPECT_EQ(pool.TotalBytes(), 5004u);
    std::uint8_t* again = nullptr;
    // The same address shows that the kept block is handed out again from its start.
    ASSERT_EQ(pool.Request(5000, &again), 0);
    EXPECT_EQ(again, p);
}

TEST(BufferPool, LimitRefusesNewBlocks)
{
    BufferPool pool(300);
    std::uint8_t* p = nullptr;
    ASSERT_EQ(pool.Request(150, &p), 0);
    // 150 bytes become 152, so the 48 left in the first block are too few, and a second block of
    // 200 would make 400, over the limit of 300.
    EXPECT_EQ(pool.Request(150, &p), -3);
}

TEST(BufferPool, SlotArrayGrowsPastTheFirstHundredBlocks)
{
    BufferPool pool;
    std::vector<std::uint8_t*> blocks;
    for (int i = 0; i < 150; ++i) {
        std::uint8_t* p = nullptr;
        // 196 becomes 200 and fills a block by itself, so each request needs a new one.
        ASSERT_EQ(pool.Request(196, &p), 0);
        p[0] = static_cast<std::uint8_t>(i);
        blocks.push_back(p);
    }
    // The marks are read back only after the last request, so a block moved or shared while the
    // pool grew would show.
    EXPECT_EQ(pool.BlocksInUse(), 150u);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(blocks[i][0], static_cast<std::uint8_t>(i));
}

TEST(ResultQueue, GrowsFromOneHundredToTwoHundredAndKeepsOrder)
{
    ResultQueue queue;
    std::uint8_t byte = 0;
    // The length i serves as a mark for the order; the popped data is not read, as only one byte
    // stands behind it.
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(queue.Append(CodecRect {static_cast<std::uint16_t>(i), 0, 1, 1}, &byte, i), 0);
    EXPECT_EQ(queue.Capacity(), 200);
    CodecRect rect {};
    const std::uint8_t* data = nullptr;
    int length = 0;
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(queue.Pop(&rect, &data, &length), 0);
        EXPECT_EQ(rect.x, i);
        EXPECT_EQ(length, i);
    }
    EXPECT_EQ(queue.Pop(&rect, &data, &length), 1);
    // Freed entries are reused without growing.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(queue.Append(CodecRect {}, &byte, 0), 0);
    EXPECT_EQ(queue.Capacity(), 200);
}

TEST(TightCompactLength, WritesSevenBitsPerByteLowFirst)
{
    struct Case {
        std::uint32_t length;
        std::vector<std::uint8_t> bytes;
    };
    // 128 has seven low bits of 0, so it gives 0x80 with the continuation bit, then 1. A third
    // byte has no such bit and carries eight, which makes 7 + 7 + 8 = 22 bits at most.
    const Case cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {0x3FFF, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
        {TightCompactLength::kMaxValue, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        std::uint8_t out[3] = {};
        const int n = TightCompactLength::Write(out, c.length);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + n), c.bytes) << c.length;
        std::uint32_t back = 0;
        EXPECT_EQ(TightCompactLength::Read(out, n, &back), n);
        EXPECT_EQ(back, c.length);
        EXPECT_EQ(TightCompactLength::Read(out, n - 1, &back), 0) << "a cut length is incomplete";
    }
}

TEST(EncoderLevels, OnlyTheLowByteCounts)
{
    struct Case {
        unsigned given;
        int compress;
        int quality;
    };
    const Case cases[] = {
        {0, 0, 0}, {9, 9, 9}, {10, 6, -1}, {255, 6, -1}, {0x106, 6, 6}, {0x109, 9, 9}, {0x103, 3, 3}, {0x0A, 6, -1},
    };
    for (const Case& c : cases) {
        // A new encoder for each case keeps one level from carrying over into the next. 0x106
        // counts as 6, while 10 is above 9 and gives 6 and -1.
        CRectEncoder encoder;
        encoder.SetCompressLevel(c.given);
        encoder.SetQualityLevel(c.given);
        EXPECT_EQ(encoder.CompressLevel(), c.compress) << c.given;
        EXPECT_EQ(encoder.QualityLevel(), c.quality) << c.given;
    }
}

TEST(EncoderLevels, DefaultsAreSixAndNoJpeg)
{
    CRectEncoder encoder;
    EXPECT_EQ(encoder.CompressLevel(), 6);
    EXPECT_EQ(encoder.QualityLevel(), -1);
}

} // namespace
