/*
 * Tests how a measured transfer rate picks encoder levels, and how the bandwidth estimator obtains
 * that rate from probes and acks. A probe goes to a set of viewers; their acks or a time-out then
 * adjust the data limit and the period and yield a rate in kB/s. The last test joins the halves by
 * feeding a time-out's rate to the encoder. Time comes from a variable the tests advance by hand,
 * so nothing waits.
 */
#include "CBandwidthEstimator.h"
#include "LevelTables.h"
#include "UpdateEncoder.h"

#include <gtest/gtest.h>

namespace {

// Shared by the estimator tests, so each sets it before building its estimator.
std::uint32_t g_now = 100000;
std::uint32_t Now() { return g_now; }

struct Levels {
    bool use256;
    int compression;
    int quality;
};

Levels LookedUp(UpdateEncoder* record)
{
    // The row is packed into one number: bit 16 is the 256-colour flag, bits 8 to 15 the
    // compression, bits 0 to 7 the quality. Compression 8 with quality 4 is 0x0804.
    const std::uint32_t row = record->lookedUp;
    return Levels {bool(row >> 16 & 1), int(row >> 8 & 0xFF), int(row & 0xFF)};
}

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(UpdateEncoderCreate(&m_record), 0);
        // With 256 colours off and the rate at 32, each test starts from a known row: compression
        // 8, quality 4.
        UpdateEncoderAllow256(m_record, false);
        UpdateEncoderSetRate(m_record, 32);
    }
    void TearDown() override { UpdateEncoderFree(m_record); }
    UpdateEncoder* m_record = nullptr;
};

} // namespace

TEST_F(LevelTest, RatesSelectTheirRows)
{
    const struct {
        unsigned rate;
        int result;
        unsigned step;
        int compression;
        int quality;
    } cases[] = {
        {31, -3, 32, 8, 4}, // below the first row: nothing changes
        {32, 0, 32, 8, 4},  {63, 0, 32, 8, 4},  {64, 0, 64, 7, 4},   {200, 0, 192, 4, 6},
        {639, 0, 608, 1, 9}, {640, 0, 640, 1, 9}, {5000, 0, 640, 1, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateEncoderSetRate(m_record, c.rate), c.result) << c.rate;
        EXPECT_EQ(m_record->rateStep.load(), c.step) << c.rate;
        EXPECT_EQ(LookedUp(m_record).compression, c.compression) << c.rate;
        EXPECT_EQ(LookedUp(m_record).quality, c.quality) << c.rate;
    }
}

TEST_F(LevelTest, SameStepDoesNotMarkTheLevelsChanged)
{
    m_record->levelsChanged = false;
    // 40 rounds down to 32, the step already set, so the flag cleared by hand must stay false.
    UpdateEncoderSetRate(m_record, 40);
    EXPECT_FALSE(m_record->levelsChanged);
    UpdateEncoderSetRate(m_record, 64);
    EXPECT_TRUE(m_record->levelsChanged);
}

TEST_F(LevelTest, TwoHundredFiftySixColoursComeFromTableA)
{
    UpdateEncoderAllow256(m_record, true);
    // Read without another SetRate: allowing 256 colours looks the row up again by itself.
    const Levels first = LookedUp(m_record);
    EXPECT_TRUE(first.use256);
    EXPECT_EQ(first.compression, 9);
    EXPECT_EQ(first.quality, 0);
    UpdateEncoderSetRate(m_record, 200);
    EXPECT_FALSE(LookedUp(m_record).use256);
    EXPECT_EQ(LookedUp(m_record).compression, 9);
    EXPECT_EQ(LookedUp(m_record).quality, 2);
    EXPECT_EQ(UpdateEncoderAllow256(nullptr, true), 0);
}

TEST(Bandwidth, TimeoutHalvesAndDoublesAndReportsTheRate)
{
    g_now = 100000;
    CBandwidthEstimator estimator(Now);
    float value = -1;
    EXPECT_EQ(estimator.OnTimer(&value), 1) << "no probe yet";
    estimator.BeginProbe({1}, 100 * 1024);
    EXPECT_EQ(estimator.OnTimer(&value), 0) << "waiting";
    g_now += 800; // 4 periods
    ASSERT_EQ(estimator.OnTimer(&value), 2);
    EXPECT_EQ(estimator.MaxDataOnNet(), 128000u);
    EXPECT_EQ(estimator.PeriodOfTime(), 400u);
    // 100 kB over the doubled period of 400 ms is 250 kB/s. The 800 ms that really passed are not
    // the divisor.
    EXPECT_FLOAT_EQ(value, 100.0f / 0.4f);
    // Halving stops at 20480 and the period at 1000 ms.
    for (int i = 0; i < 6; ++i) {
        // 4000 ms is four periods even at the 1000 ms ceiling, so each pass times out. The limit
        // goes 128000, 64000, 32000, then stops at 20480 instead of 16000.
        g_now += 4000;
        estimator.OnTimer(&value);
    }
    EXPECT_EQ(estimator.MaxDataOnNet(), 20480u);
    EXPECT_EQ(estimator.PeriodOfTime(), 1000u);
    // Few bytes before the probe: a time-out reports 0.
    estimator.BeginProbe({1}, 1000);
    g_now += 4000;
    EXPECT_EQ(estimator.OnTimer(&value), 2);
    EXPECT_EQ(value, 0.0f);
}

TEST(Bandwidth, QuickAcksDoubleAndReportTheRate)
{
    g_now = 200000;
    CBandwidthEstimator estimator(Now);
    // Bring the limit to 80000 range first: halving 256000 -> 128000 -> 64000.
    estimator.BeginProbe({5}, 0);
    g_now += 800;
    float value = 0;
    estimator.OnTimer(&value);
    estimator.BeginProbe({5}, 0);
    // The first time-out doubled the period to 400 ms, so four periods now take 1600 ms.
    g_now += 1600;
    estimator.OnTimer(&value);
    EXPECT_EQ(estimator.MaxDataOnNet(), 64000u);
    EXPECT_EQ(estimator.PeriodOfTime(), 800u);

    std::uint8_t sequence = estimator.BeginProbe({5, 6}, 50 * 1024);
    g_now += 100;
    EXPECT_EQ(estimator.OnAck(sequence, 5), 0.0f) << "one of two";
    EXPECT_EQ(estimator.OnAck(sequence, 5), 0.0f) << "a repeated ack counts once";
    EXPECT_EQ(estimator.OnAck(sequence, 9), 0.0f) << "a viewer never probed counts for nothing";
    // The last expected ack completes the probe: 50 kB in 100 ms is 500 kB/s. The limit would
    // double from 64000 to 128000 but is capped, and the period halves from 800 to 400.
    EXPECT_FLOAT_EQ(estimator.OnAck(sequence, 6), 50.0f / 0.1f);
    EXPECT_EQ(estimator.MaxDataOnNet(), 102400u) << "doubling stops at 102400";
    EXPECT_EQ(estimator.PeriodOfTime(), 400u);

    // Little data: 300 kB/s; an instant answer does not divide by zero.
    sequence = estimator.BeginProbe({5}, 4000);
    EXPECT_EQ(estimator.OnAck(sequence, 5), 300.0f);
    sequence = estimator.BeginProbe({5}, 10 * 1024);
    // The clock has not moved since the probe, so the elapsed time counts as 1 ms and 10 kB gives
    // 10000 kB/s.
    EXPECT_FLOAT_EQ(estimator.OnAck(sequence, 5), 10.0f / 0.001f);
    EXPECT_EQ(estimator.OnTimer(&value), 1) << "all answered";
}

TEST(Bandwidth, SilentViewersAreExcludedAndReadmitted)
{
    g_now = 300000;
    CBandwidthEstimator estimator(Now);
    std::uint8_t first = estimator.BeginProbe({1, 2}, 0);
    estimator.OnAck(first, 1);
    // Viewer 2 stays silent for more than ten seconds: the 51st timer call drops it.
    std::uint8_t next = estimator.BeginProbe({1, 2}, 0);
    estimator.OnAck(next, 1);
    g_now += 10001;
    float value = 0;
    for (int i = 0; i < 51; ++i)
        estimator.OnTimer(&value);
    EXPECT_TRUE(estimator.IsExcluded(2));
    // Only viewer 1 still counts towards completing a probe.
    EXPECT_EQ(estimator.ExpectedAcks(), 1);
    // Its late acks catch it up; the ack of the current probe readmits it.
    estimator.OnAck(first, 2);
    EXPECT_TRUE(estimator.IsExcluded(2));
    estimator.OnAck(next, 2);
    EXPECT_FALSE(estimator.IsExcluded(2));
}

TEST(Bandwidth, LateAcksLowerTheLevels)
{
    g_now = 400000;
    CBandwidthEstimator estimator(Now);
    UpdateEncoder* record = nullptr;
    ASSERT_EQ(UpdateEncoderCreate(&record), 0);
    UpdateEncoderAllow256(record, false);
    UpdateEncoderSetRate(record, 640);
    EXPECT_EQ(LookedUp(record).compression, 1);
    // 120 kB went out before a probe nobody answers in time.
    estimator.BeginProbe({1}, 120 * 1024);
    g_now += 1000;
    float value = 0;
    ASSERT_EQ(estimator.OnTimer(&value), 2);
    // 120 kB over 0.4 s is 300 kB/s, which rounds down to step 288, so compression rises from 1 to
    // 3.
    UpdateEncoderSetRate(record, unsigned(value));
    EXPECT_EQ(record->rateStep.load(), 288u);
    EXPECT_EQ(LookedUp(record).compression, 3);
    EXPECT_EQ(LookedUp(record).quality, 7);
    UpdateEncoderFree(record);
}
