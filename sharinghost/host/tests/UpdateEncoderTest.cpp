/*
 * Drives the update encoder through its C-style calls and feeds what it produces to a viewer core,
 * so both the message sequence and the resulting picture can be checked. Paint sets the source
 * picture, Info describes what changed in it, and Run begins an update, reads its messages to the
 * end and passes each to the viewer. UpdateEncoderSkip takes the place of Run where the viewer is
 * to miss an update, and later runs must then make up for it. Encoder and viewer keep state from
 * one update to the next, so the order of runs within a test matters.
 */
#include "LevelTables.h"
#include "SyntheticScreen.h"
#include "UpdateEncoder.h"
#include "ViewerHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr PixelFormat kLocal32 = {32, 32, 0, 1, 255, 255, 255, 16, 8, 0, {}};
constexpr int kWidth = 256;
constexpr int kHeight = 192;

// One message as the encoder handed it out. encoding() holds for type 30, where 4 header bytes and
// 8 bytes of rectangle come before the big-endian encoding at byte 12. The cast on the first byte
// keeps the shift by 24 out of signed int.
struct Message {
    std::vector<unsigned char> bytes;
    std::uint8_t type() const { return bytes[0]; }
    std::int32_t encoding() const
    {
        return std::int32_t(std::uint32_t(bytes[12]) << 24 | bytes[13] << 16 | bytes[14] << 8 | bytes[15]);
    }
};

class UpdateEncoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(UpdateEncoderCreate(&m_record), 0);
        UpdateEncoderAllow256(m_record, false);
        UpdateEncoderSetRate(m_record, 32);
        Paint(SyntheticScreen::Make(SyntheticScreen::Kind::Text, kWidth, kHeight, 1));
    }
    void TearDown() override { UpdateEncoderFree(m_record); }

    // Replaces m_framebuffer, so an UpdateInfo made earlier may point at freed pixels: call Paint
    // before Info.
    void Paint(std::vector<std::uint32_t> rgb)
    {
        m_rgb = std::move(rgb);
        m_framebuffer = SyntheticScreen::ToFormat(m_rgb, kLocal32);
    }

    // JPEG off and a fixed compression, so the picture must come back exactly.
    void Lossless()
    {
        m_record->lookedUp = 6u << 8 | 0xFFu;
        m_record->levelsChanged = true;
    }

    // UpdateInfo holds bare pointers, so the rectangles are kept in members. The next call
    // overwrites them, and an earlier result must be used up by then.
    UpdateInfo Info(const std::vector<UpdateRect>& changed, const std::vector<UpdateRect>& copied = {})
    {
        m_changed = changed;
        m_copied = copied;
        UpdateInfo info {};
        info.changedRects = m_changed.data();
        info.changedCount = int(m_changed.size());
        info.copiedRects = m_copied.data();
        info.copiedCount = int(m_copied.size());
        info.framebuffer = m_framebuffer.data();
        info.screenWidth = kWidth;
        info.screenHeight = kHeight;
        info.bitsPerPixel = 32;
        return info;
    }

    std::vector<Message> Run(const UpdateInfo& info, bool full)
    {
        std::vector<Message> out;
        EXPECT_EQ(UpdateEncoderBegin(m_record, &info, kLocal32, full), 0);
        // Next returns 0 with a message, and 1 without bytes at the end. Each message is copied
        // before the next call and fed to the viewer, so its picture keeps up with the encoder.
        // The bound ends the loop even if the end is never reported.
        for (int guard = 0; guard < 100000; ++guard) {
            const char* bytes = nullptr;
            int length = 0;
            const int r = UpdateEncoderNext(m_record, &bytes, &length);
            if (r == 1) {
                EXPECT_EQ(bytes, nullptr);
                break;
            }
            EXPECT_EQ(r, 0);
            if (r != 0)
                break;
            out.push_back(Message {std::vector<unsigned char>(bytes, bytes + length)});
            m_viewer->Feed(bytes, length);
        }
        return out;
    }

    static std::string Shape(const std::vector<Message>& messages)
    {
        std::string s;
        for (const Message& m : messages)
            s += m.type() == 33 ? 'P' : m.type() == 0 ? 'U' : m.type() == 30 ? 'R' : '?';
        return s;
    }

    UpdateEncoder* m_record = nullptr;
    std::vector<std::uint32_t> m_rgb;
    std::vector<std::uint8_t> m_framebuffer;
    std::vector<UpdateRect> m_changed;
    std::vector<UpdateRect> m_copied;
    std::unique_ptr<ViewerHarness> m_viewer = std::make_unique<ViewerHarness>(kWidth, kHeight);
};

} // namespace

TEST_F(UpdateEncoderTest, CountIsCopiesCursorAndEncoderCounts)
{
    // Two copies, a moved cursor and four small changed areas (the encoder counts each as 1).
    UpdateInfo info = Info({{0, 0, 32, 32}, {64, 0, 96, 32}, {0, 64, 16, 80}, {100, 100, 140, 120}},
                           {{128, 128, 160, 160}, {160, 128, 192, 160}});
    info.copyDeltaX = 8;
    info.copyDeltaY = 4;
    info.cursorMoved = true;
    info.cursorX = 50;
    info.cursorY = 60;
    const auto messages = Run(info, true);
    // 2 copies + 1 cursor + 4 changed areas = 7, the count in the last two header bytes. The
    // cursor goes first, then the copies as encoding 1.
    EXPECT_EQ(Shape(messages), "PURRRRRRR");
    EXPECT_EQ(messages[1].bytes, (std::vector<unsigned char> {0, 0x84, 0, 7}));
    EXPECT_EQ(messages[2].encoding(), -232) << "a moved cursor without a shape is a position";
    EXPECT_EQ(messages[3].encoding(), 1);
    EXPECT_EQ(messages[4].encoding(), 1);
    // A second begin while an update runs fails.
    EXPECT_EQ(UpdateEncoderBegin(m_record, &info, kLocal32, false), 0);
    EXPECT_EQ(UpdateEncoderBegin(m_record, &info, kLocal32, false), -1);
}

TEST_F(UpdateEncoderTest, UncountableAreaOpensTheCountAndEndsWithLastRect)
{
    // The 128 by 128 area is the one that cannot be counted up front, so the header says 0xFFFF
    // and a closing rectangle of encoding -224 ends the update.
    const auto messages = Run(Info({{0, 0, 16, 16}, {0, 32, 128, 160}}), true);
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[1].bytes[2], 0xFF);
    EXPECT_EQ(messages[1].bytes[3], 0xFF);
    EXPECT_EQ(messages.back().type(), 30);
    EXPECT_EQ(messages.back().encoding(), -224);
    EXPECT_EQ(m_viewer->Core().UpdatesCompleted(), 1);
}

TEST_F(UpdateEncoderTest, FullRefreshResendsThePixelFormat)
{
    EXPECT_EQ(Shape(Run(Info({{0, 0, 16, 16}}), true)), "PUR");
    EXPECT_EQ(Shape(Run(Info({{0, 0, 16, 16}}), false)), "UR");
    EXPECT_EQ(Shape(Run(Info({}), true)), "PU") << "a full refresh with nothing changed";
}

TEST_F(UpdateEncoderTest, AFirstUpdateWithOnlyTheCursorGoesThrough)
{
    // A still, black screen: the first full update compares equal and carries only the cursor.
    std::vector<unsigned char> mask(2 * 16, 0xFF);
    // The mask has 16 / 8 = 2 bytes a row, 32 in all; the colour has 4 bytes for each of 256
    // pixels, 1024 in all.
    std::vector<unsigned char> colour(16 * 16 * 4, 0x80);
    UpdateInfo info = Info({});
    info.cursorShapeChanged = true;
    info.cursorWidth = 16;
    info.cursorHeight = 16;
    info.hotSpotX = 3;
    info.hotSpotY = 4;
    info.cursorMask = mask.data();
    info.cursorColour = colour.data();
    info.cursorX = 40;
    info.cursorY = 50;
    const auto messages = Run(info, true);
    ASSERT_EQ(Shape(messages), "PUR");
    EXPECT_EQ(messages[2].encoding(), -239) << "the shape as a rich cursor";
    UpdateInfo moved = Info({});
    moved.cursorMoved = true;
    moved.cursorX = 41;
    ASSERT_EQ(Shape(Run(moved, false)), "UR");
    EXPECT_EQ(m_viewer->Core().UpdatesCompleted(), 2);
}

TEST_F(UpdateEncoderTest, TwoHundredFiftySixColoursSwitchTheFormatAndLevels)
{
    Run(Info({{0, 0, 16, 16}}), true);
    UpdateEncoderAllow256(m_record, true);
    // The switch shows without a full refresh: a pixel format precedes this update by itself. In
    // that message byte 4 is the bits per pixel and byte 9 the low byte of the red maximum, 7 for
    // 3 bits.
    const auto messages = Run(Info({{0, 0, 16, 16}}), false);
    ASSERT_EQ(Shape(messages), "PUR");
    EXPECT_EQ(messages[0].bytes[4], 8) << "8-bit remote format";
    EXPECT_EQ(messages[0].bytes[9], 7);
    EXPECT_EQ(messages[1].bytes[1], 0x90);
    UpdateEncoderAllow256(m_record, false);
    const auto back = Run(Info({{0, 0, 16, 16}}), false);
    EXPECT_EQ(back[0].bytes[4], 16);
    EXPECT_EQ(back[1].bytes[1], 0x84);
}

TEST_F(UpdateEncoderTest, RoundTripsRestoreThePicture)
{
    struct Case {
        const char* name;
        SyntheticScreen::Kind kind;
        bool lossless;
        int largestError;
        double meanError;
    } cases[] = {
        {"text lossless", SyntheticScreen::Kind::Text, true, 0, 0},
        {"gradient lossless", SyntheticScreen::Kind::Mixed, true, 0, 0},
        {"photo lossless", SyntheticScreen::Kind::Photo, true, 0, 0},
        {"photo jpeg", SyntheticScreen::Kind::Photo, false, 96, 8.0},
        {"gradient jpeg", SyntheticScreen::Kind::Mixed, false, 96, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh encoder and viewer, so no levels or missed areas carry over.
        // TearDown frees the last encoder.
        UpdateEncoderFree(m_record);
        ASSERT_EQ(UpdateEncoderCreate(&m_record), 0);
        UpdateEncoderAllow256(m_record, false);
        UpdateEncoderSetRate(m_record, 32);
        if (c.lossless)
            Lossless();
        m_viewer = std::make_unique<ViewerHarness>(kWidth, kHeight);
        // Frames of one kind with new seeds, every third update missed by the viewer.
        for (std::uint32_t seed = 1; seed <= 7; ++seed) {
            Paint(SyntheticScreen::Make(c.kind, kWidth, kHeight, seed));
            const std::vector<UpdateRect> changed = {{0, 0, kWidth, kHeight / 2}, {0, kHeight / 2, kWidth, kHeight}};
            UpdateInfo info = Info(seed == 1 ? std::vector<UpdateRect> {{0, 0, kWidth, kHeight}} : changed);
            // Seeds 3 and 6 are skipped, so the runs for 4 and 7 must also bring what was missed.
            // The loop ends on 7, a sent update, and the checks below compare with that picture.
            if (seed % 3 == 0)
                UpdateEncoderSkip(m_record, &info);
            else
                Run(info, seed == 1);
        }
        ASSERT_EQ(m_viewer->Core().GetState(), CShareViewerCore::kNormal) << m_viewer->Core().Error();
        if (c.lossless) {
            EXPECT_EQ(ViewerHarness::Mismatches(m_viewer->Core(), m_rgb), 0);
        } else {
            int largest = 0;
            double mean = 0;
            ViewerHarness::ComponentError(m_viewer->Core(), m_rgb, &largest, &mean);
            EXPECT_LE(largest, c.largestError);
            EXPECT_LE(mean, c.meanError);
        }
    }
}

TEST_F(UpdateEncoderTest, MovingWindowTravelsAsCopiesAndSkippedMovesAsChanges)
{
    Lossless();
    auto background = SyntheticScreen::Make(SyntheticScreen::Kind::Mixed, kWidth, kHeight, 3);
    const auto window = SyntheticScreen::Make(SyntheticScreen::Kind::Text, 64, 48, 4);
    auto frameWith = [&](int left, int top) {
        auto rgb = background;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                rgb[std::size_t(top + y) * kWidth + left + x] = window[std::size_t(y) * 64 + x];
        return rgb;
    };
    Paint(frameWith(10, 10));
    Run(Info({{0, 0, kWidth, kHeight}}), true);
    for (int step = 1; step <= 7; ++step) {
        // In step 1 the window goes from 10 to 18: the strip spans 10 to 18 and the copy 18 to 82,
        // both from top 10 to bottom 10 + 48 = 58.
        const int oldLeft = 10 + 8 * (step - 1);
        const int left = 10 + 8 * step;
        Paint(frameWith(left, 10));
        // The window moved 8 to the right: its new place is a copy, the uncovered strip changed.
        UpdateInfo info = Info({{oldLeft, 10, left, 58}}, {{left, 10, left + 64, 58}});
        info.copyDeltaX = 8;
        if (step % 3 == 0) {
            UpdateEncoderSkip(m_record, &info);
            continue;
        }
        const auto messages = Run(info, false);
        // Steps 3 and 6 are skipped, so steps 4 and 7 must send no copy. In step 4 the window
        // moves from 34 to 42, but the viewer last saw it at 26 in step 2; copying from 34 there
        // would take the wrong pixels, so the area has to travel as a change.
        const bool afterSkip = step % 3 == 1 && step > 1;
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const Message& m) {
                      return m.type() == 30 && m.encoding() == 1;
                  }),
                  afterSkip ? 0 : 1)
            << "step " << step;
    }
    EXPECT_EQ(ViewerHarness::Mismatches(m_viewer->Core(), m_rgb), 0);
}

TEST_F(UpdateEncoderTest, NullArgumentsAndIdleNext)
{
    EXPECT_EQ(UpdateEncoderCreate(nullptr), -2);
    const char* bytes = nullptr;
    int length = 0;
    // Null pointers give -2 even with no update begun, so that check comes before the idle one.
    EXPECT_EQ(UpdateEncoderNext(m_record, nullptr, &length), -2);
    EXPECT_EQ(UpdateEncoderNext(m_record, &bytes, nullptr), -2);
    EXPECT_EQ(UpdateEncoderNext(m_record, &bytes, &length), -1) << "no update begun";
}
