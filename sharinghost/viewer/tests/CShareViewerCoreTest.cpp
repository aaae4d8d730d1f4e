/*
 * Plays the host by feeding hand-built byte streams to a viewer core, then checks its state, its
 * picture and the bytes it sends back. Most streams join the same three handshake pieces with
 * messages made by small builder functions. The screen is 4x2 with one byte a pixel, small enough
 * to follow each pixel by hand.
 */
#include "CShareViewerCore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The callback holds `this`, so a Viewer must not be copied or moved: the copy's core would still
// write to the first one's `sent`. Declaring `sent` before the core makes it exist first and
// outlive it.
struct Viewer {
    std::string sent;
    CShareViewerCore core {[this](const unsigned char* b, std::size_t n) { sent.append(reinterpret_cast<const char*>(b), n); }};
    int Feed(const Bytes& b) { return core.Feed(b.data(), b.size()); }
};

const Bytes kHello = {'R', 'F', 'B', ' ', '0', '0', '5', '.', '0', '0', '5', '\n'};
// A 4x2 screen, 8 bits a pixel, maxima 7, 7 and 3 at shifts 0, 3 and 6, then a name of 2 bytes.
const Bytes kInit = {0, 4, 0, 2, 8, 8, 0, 1, 0, 7, 0, 7, 0, 3, 0, 3, 6, 0, 0, 0, 0, 0, 0, 2, 'P', 'C'};
// One entry with key 10 and a text of 3 bytes.
const Bytes kInfo = {0, 0, 0, 1, 0, 0, 0, 0x0A, 0, 0, 0, 3, 'D', 'o', 'c'};

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(ShareViewerCore, HandshakeAnswersAndReadsTheHost)
{
    Viewer v;
    // Five of the twelve version bytes are kept without an error or an answer; the second Feed
    // completes them and carries the rest of the handshake.
    EXPECT_EQ(v.Feed(Bytes(kHello.begin(), kHello.begin() + 5)), 0);
    EXPECT_TRUE(v.sent.empty());
    EXPECT_EQ(v.Feed(Join({Bytes(kHello.begin() + 5, kHello.end()), kInit, kInfo})), 0);
    EXPECT_EQ(v.sent, "RFB 005.005\n");
    EXPECT_EQ(v.core.GetState(), CShareViewerCore::kNormal);
    EXPECT_EQ(v.core.Width(), 4);
    EXPECT_EQ(v.core.HostName(), "PC");
    EXPECT_EQ(v.core.InfoKey(), 10u);
    EXPECT_EQ(v.core.InfoTitle(), "Doc");

    v.sent.clear();
    v.core.SendFullScreenRequest();
    v.core.SendKeyEvent(0xFF0D, true);
    v.core.SendPointerEvent(3, 4, 1);
    // The explicit length is needed because the bytes contain zeros: 1 for the request, 8 for the
    // key and 6 for the pointer make 15.
    EXPECT_EQ(v.sent, std::string("\xE0\x04\x01\0\0\0\0\xFF\x0D\x05\x01\0\x03\0\x04", 15));
}

TEST(ShareViewerCore, UpdatesApplyAndProbesAreAnswered)
{
    Viewer v;
    v.Feed(Join({kHello, kInit, kInfo}));
    v.sent.clear();
    // 16-bit format, then an update of one raw 1x1 rectangle at (1, 1).
    const Bytes format = {33, 0, 0, 0, 16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 0, 5, 11, 0, 0, 0};
    const Bytes update = {0, 0x84, 0, 1};
    // Length 14 is 8 bytes of rectangle, 4 of encoding and one 2-byte pixel. Little-endian 0x1F
    // 0x00 is 0x001F, full red in this format, where red has shift 0.
    const Bytes rect = {30, 0, 0, 14, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0x1F, 0x00};
    const Bytes mark = {34, 5, 0, 0, 0, 0, 0, 9};
    EXPECT_EQ(v.Feed(Join({Bytes {0xE0}, format, update, rect, mark})), 0) << v.core.Error();
    EXPECT_EQ(v.core.FullScreenFlags(), 1);
    EXPECT_EQ(v.core.UpdatesCompleted(), 1);
    EXPECT_EQ(v.core.LastLevels(), 0x84);
    EXPECT_EQ(v.core.PixelRgb(1, 1), 0xFF0000u);
    // No rectangle touched this pixel, so it is still the initial black, also after the format
    // conversion.
    EXPECT_EQ(v.core.PixelRgb(0, 0), 0u);
    EXPECT_EQ(v.sent, std::string("\x20\x05\0\0\0\0\0\x09", 8));

    // The screen grows and keeps its picture.
    EXPECT_EQ(v.Feed(Bytes {4, 0, 0, 8, 0, 4}), 0);
    EXPECT_EQ(v.core.Width(), 8);
    // The pixel moved from index 5 in rows of 4 to index 9 in rows of 8, so this fails if the old
    // width is not used for reading.
    EXPECT_EQ(v.core.PixelRgb(1, 1), 0xFF0000u);
}

TEST(ShareViewerCore, BadHostBytesAreErrors)
{
    // The huge name and the excess entries stop right after the announced number, which shows that
    // the limit itself fails and not a wait for data. The last case is well formed, but its x of 9
    // lies outside a screen 4 wide.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"other version", Bytes {'R', 'F', 'B', ' ', '0', '0', '3', '.', '0', '0', '8', '\n'}},
        {"huge name", Join({kHello, Bytes {0, 4, 0, 2, 8, 8, 0, 1, 0, 7, 0, 7, 0, 3, 0, 3, 6, 0, 0, 0, 0x7F, 0xFF,
                                           0xFF, 0xFF}})},
        {"too many info entries", Join({kHello, kInit, Bytes {0, 0, 0xFF, 0xFF}})},
        {"unknown type", Join({kHello, kInit, kInfo, Bytes {0x07}})},
        {"short rectangle", Join({kHello, kInit, kInfo, Bytes {0, 0, 0, 1, 30, 0, 0, 2}})},
        {"rectangle outside an update", Join({kHello, kInit, kInfo, Bytes {30, 0, 0, 12, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0}})},
        {"rectangle off the screen", Join({kHello, kInit, kInfo, Bytes {0, 0, 0, 1, 30, 0, 0, 13, 0, 9, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1}})},
    };
    for (const auto& c : cases) {
        Viewer v;
        EXPECT_EQ(v.Feed(c.bytes), -1) << c.name;
        EXPECT_EQ(v.core.GetState(), CShareViewerCore::kError) << c.name;
        // A valid one-byte message is refused too, since the error state is final.
        EXPECT_EQ(v.Feed(Bytes {0xE0}), -1) << c.name;
    }
}

namespace {

Bytes Update(int rectangles)
{
    return {0, 0, 0, std::uint8_t(rectangles)};
}

// Coordinates and sizes fill only the low byte, so they must stay below 256. The length adds 8
// bytes of rectangle and 4 of encoding to the data: 8 raw pixels give 20, in a message of 24
// bytes.
Bytes Rect(int x, int y, int width, int height, std::int32_t encoding, const Bytes& data)
{
    const std::size_t length = 8 + 4 + data.size();
    Bytes b = {30, 0, std::uint8_t(length >> 8), std::uint8_t(length), 0, std::uint8_t(x), 0, std::uint8_t(y), 0,
               std::uint8_t(width), 0, std::uint8_t(height), std::uint8_t(std::uint32_t(encoding) >> 24),
               std::uint8_t(std::uint32_t(encoding) >> 16), std::uint8_t(std::uint32_t(encoding) >> 8),
               std::uint8_t(encoding)};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Raw 8-bit pixels (the handshake's format), all one colour.
Bytes Raw(int x, int y, int width, int height)
{
    return Rect(x, y, width, height, 0, Bytes(std::size_t(width) * height, 0x07));
}

Bytes Copy(int x, int y, int width, int height, int fromX, int fromY)
{
    // The source position brings the payload to 8 bytes, the least that NoteArrived accepts for a
    // copy.
    return Rect(x, y, width, height, 1, Bytes {0, std::uint8_t(fromX), 0, std::uint8_t(fromY)});
}

Bytes PointerAt(int x, int y, int width, int height)
{
    // Carries no image data, and its encoding is one that NoteArrived does not count.
    return Rect(x, y, width, height, -232, Bytes {});
}

} // namespace

// The picture is fit to show only once every pixel of the host's screen (4x2)
// has come, whatever the order and the size of the updates: before, part of
// it is the viewer's own black, which a crop would take for the fill around a
// shared window.
TEST(ShareViewerCore, ThePictureIsCompleteOnlyOnceEveryPixelHasCome)
{
    // The pointer case leaves the 4 pixels of the second row missing. The two copies differ only
    // in their source: from (2, 0) nothing has arrived, so 4 pixels stay missing, while from (0,
    // 0) the left half has, so all 8 are marked.
    const struct {
        const char* what;
        Bytes updates;
        bool complete;
    } cases[] = {
        {"nothing yet", {}, false},
        {"the whole screen in one rectangle", Join({Update(1), Raw(0, 0, 4, 2)}), true},
        {"the right half only", Join({Update(1), Raw(2, 0, 2, 2)}), false},
        {"the right half, then the left", Join({Update(1), Raw(2, 0, 2, 2), Update(1), Raw(0, 0, 2, 2)}), true},
        {"the screen in two rows", Join({Update(2), Raw(0, 0, 4, 1), Raw(0, 1, 4, 1)}), true},
        {"a pointer over the whole screen", Join({Update(2), Raw(0, 0, 4, 1), PointerAt(0, 0, 4, 2)}), false},
        {"a copy of pixels that never came", Join({Update(2), Raw(0, 0, 2, 2), Copy(2, 0, 2, 2, 2, 0)}), false},
        {"a copy of pixels that came", Join({Update(2), Raw(0, 0, 2, 2), Copy(2, 0, 2, 2, 0, 0)}), true},
    };
    for (const auto& c : cases) {
        Viewer v;
        ASSERT_EQ(v.Feed(Join({kHello, kInit, kInfo})), 0) << c.what;
        // The handshake sets the size but brings no pixels, so each case starts with 8 missing.
        EXPECT_FALSE(v.core.PictureComplete()) << c.what;
        ASSERT_EQ(v.Feed(c.updates), 0) << c.what << ": " << v.core.Error();
        EXPECT_EQ(v.core.PictureComplete(), c.complete) << c.what;
    }
}

TEST(ShareViewerCore, ANewScreenSizeWaitsForTheWholeScreenAgain)
{
    Viewer v;
    ASSERT_EQ(v.Feed(Join({kHello, kInit, kInfo, Update(1), Raw(0, 0, 4, 2)})), 0) << v.core.Error();
    ASSERT_TRUE(v.core.PictureComplete());
    // Another pixel format for the same screen keeps the picture.
    const Bytes format = {33, 0, 0, 0, 16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 0, 5, 11, 0, 0, 0};
    ASSERT_EQ(v.Feed(format), 0) << v.core.Error();
    EXPECT_TRUE(v.core.PictureComplete());
    // A screen of another size is another screen.
    ASSERT_EQ(v.Feed(Bytes {4, 0, 0, 6, 0, 2}), 0) << v.core.Error();
    EXPECT_FALSE(v.core.PictureComplete());
    // The 16-bit format is still in force after the resize, so 6x2 pixels need 24 bytes. All 12
    // must come again, although the old picture was carried over.
    ASSERT_EQ(v.Feed(Join({Update(1), Rect(0, 0, 6, 2, 0, Bytes(6 * 2 * 2, 0))})), 0) << v.core.Error();
    EXPECT_TRUE(v.core.PictureComplete());
}
