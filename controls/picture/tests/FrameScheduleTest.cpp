// The frame rules without a window: delays as the file gives them, the
// animation thread's schedule through a clock the test turns, and decoding.
#include "FakeAnimationClock.h"
#include "FrameAnimator.h"
#include "FrameDelays.h"
#include "GifBuilder.h"
#include "PictureFrames.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {


// The result always has one entry per frame: {4, 6} over four frames repeats the 6 twice, and {3,
// 4, 5} over two frames drops the 5.
TEST(FrameDelaysTest, ShortAndMissingDelaysTakeTheirRule)
{
    const struct
    {
        const char* what;
        std::vector<int> file;
        size_t frames;
        std::vector<int> expected;
    } cases[] = {
        {"as the file says", {10, 20, 30}, 3, {10, 20, 30}},
        {"0 and 1 count as 10", {0, 1, 2}, 3, {10, 10, 2}},
        {"a negative delay counts as 10", {-5, 7}, 2, {10, 7}},
        {"frames beyond the list take the last", {4, 6}, 4, {4, 6, 6, 6}},
        {"a short last delay still counts as 10", {5, 0}, 3, {5, 10, 10}},
        {"no list at all", {}, 3, {10, 10, 10}},
        {"a longer list is cut", {3, 4, 5}, 2, {3, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameDelays::Normalise(c.file, c.frames), c.expected) << c.what;
}

TEST(FrameAnimatorTest, EachFrameStaysForItsOwnDelay)
{
    // Declared before the animator and so destroyed after it. The animator's destructor still
    // joins a thread that is using this clock.
    FakeAnimationClock clock;
    FrameAnimator animator({10, 20, 30}, clock);
    EXPECT_EQ(animator.FrameIndex(), 0u) << "before the thread runs";
    ASSERT_TRUE(animator.Start());
    // Hundredths become milliseconds by a factor of ten, so the 20 of frame 1 is held for 200 ms.
    // Frame 0 comes third, after the wrap, because the thread advances before its first wait.
    const struct
    {
        unsigned frame;
        std::chrono::milliseconds held;
    } schedule[] = {{1, 200ms}, {2, 300ms}, {0, 100ms}, {1, 200ms}};
    for (size_t i = 0; i < std::size(schedule); ++i) {
        // The request is recorded after the index is set, and the thread then stays put until
        // Elapse, so index and delay can be compared without a race.
        ASSERT_TRUE(clock.WaitForRequests(i + 1));
        EXPECT_EQ(animator.FrameIndex(), schedule[i].frame) << "step " << i;
        EXPECT_EQ(clock.Requests()[i], schedule[i].held) << "step " << i;
        clock.Elapse();
    }
}

TEST(FrameAnimatorTest, PauseHoldsTheFrameAndResumeGoesOn)
{
    FakeAnimationClock clock;
    FrameAnimator animator({10, 10, 10}, clock);
    ASSERT_TRUE(animator.Start());
    ASSERT_TRUE(clock.WaitForRequests(1));
    // The first wait is still pending here. The grant that follows ends it, and the thread then
    // meets the cleared run flag at the top of its loop.
    animator.SetPaused(true);
    clock.Elapse();
    // The thread finishes the delay it is in and then waits for the run flag:
    // no second wait, the frame stays.
    EXPECT_FALSE(clock.WaitForRequests(2, 200ms)) << "a paused animation waits out no further delay";
    EXPECT_EQ(animator.FrameIndex(), 1u);
    // The first delay is already used up, so the thread goes on to frame 2 without another grant.
    animator.SetPaused(false);
    ASSERT_TRUE(clock.WaitForRequests(2));
    EXPECT_EQ(animator.FrameIndex(), 2u);
}

TEST(FrameAnimatorTest, StoppingAPausedAnimationEndsItsThreadAtOnce)
{
    FakeAnimationClock clock;
    // Held by pointer so that the destructor, which stops and joins the thread, can be run and
    // timed at a chosen point.
    auto animator = std::make_unique<FrameAnimator>(std::vector<int>{500, 500}, clock);
    ASSERT_TRUE(animator->Start());
    ASSERT_TRUE(clock.WaitForRequests(1));
    animator->SetPaused(true);
    const auto start = std::chrono::steady_clock::now();
    animator.reset(); // no Elapse: the delay never passes
    // The limit only catches a slow stop. If the stop did not reach the clock's wait at all, the
    // join would hang, since no grant is ever given.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

class PictureFramesTest : public testing::Test
{
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(PictureFramesTest, AnimatedGifGivesItsFramesAndDelays)
{
    const QString path =
        Write("three.gif", BuildGif(4, 3, kTestPalette, {{0, 10}, {1, 20}, {2, 30}}));
    const PictureFrames picture = PictureFrames::Load(path);
    ASSERT_EQ(picture.FrameCount(), 3u);
    EXPECT_TRUE(picture.Animated());
    EXPECT_EQ(picture.Size(), QSize(4, 3));
    // The delays pass through two units and have to come back unchanged: 10 hundredths are read as
    // 100 ms and divided by ten again.
    EXPECT_EQ(picture.Delays(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(picture.Frame(0).pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(picture.Frame(1).pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(picture.Frame(2).pixel(3, 2), qRgb(0, 255, 0));
}

// Both delays, 0 and 1, lie below the shortest allowed value of 2, so each is replaced by 10.
TEST_F(PictureFramesTest, ZeroDelaysReadAsTenHundredths)
{
    const PictureFrames picture = PictureFrames::Load(Write("zero.gif", BuildGif(2, 2, kTestPalette, {{0, 0}, {1, 1}})));
    EXPECT_EQ(picture.Delays(), (std::vector<int>{10, 10}));
}

TEST_F(PictureFramesTest, DecodingStopsAtTheMemoryBudget)
{
    std::vector<GifFrame> frames;
    for (int i = 0; i < 10; ++i)
        frames.push_back({i % 4, 10});
    const QString path = Write("ten.gif", BuildGif(16, 16, kTestPalette, frames));
    EXPECT_EQ(PictureFrames::Load(path).FrameCount(), 10u);
    // A decoded pixel takes four bytes, so a frame takes 1024. Four frames fill the budget of 4096
    // exactly and are kept, as only a sum above it stops decoding; the fifth would make 5120.
    const qsizetype oneFrame = 16 * 16 * 4;
    const PictureFrames bounded = PictureFrames::Load(path, 4 * oneFrame);
    EXPECT_EQ(bounded.FrameCount(), 4u);
    EXPECT_EQ(bounded.Delays().size(), 4u);
}

// Load has one answer for each kind of failure, an empty picture of size 0 by 0, so callers need
// to check only Empty.
TEST_F(PictureFramesTest, UnreadableFilesGiveNoPicture)
{
    const struct
    {
        const char* what;
        QString path;
    } cases[] = {
        {"missing", m_dir.filePath("missing.gif")},
        {"not a picture", Write("text.gif", "hello, this is no picture")},
        {"cut short", Write("cut.gif", BuildGif(8, 8, kTestPalette, {{0, 10}}).left(20))},
        {"empty name", QString()},
    };
    for (const auto& c : cases) {
        const PictureFrames picture = PictureFrames::Load(c.path);
        EXPECT_TRUE(picture.Empty()) << c.what;
        EXPECT_EQ(picture.Size(), QSize(0, 0)) << c.what;
    }
}

} // namespace
