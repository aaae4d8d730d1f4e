/*
 * Tests the RFB engine purely in memory, without sockets or threads. RfbBuildMessage turns a
 * record into outgoing bytes, RfbFeed takes incoming bytes in pieces of any size, and
 * RfbNextMessage hands out the parsed records, which the caller frees. A session's state decides
 * which calls are allowed: a role-0 session builds its version, receives the peer's and builds
 * HostInit before it is normal. The return codes are checked as closely as the bytes: -1 for a
 * call the state forbids, -2 for bad arguments or too much held input, -3 for input in error, -4
 * for an empty queue.
 */
#include "RfbSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Lets unique_ptr release the session through RfbDestroy, also when a failed ASSERT leaves a test
// early.
struct SessionDeleter {
    void operator()(RfbSession* s) const { RfbDestroy(s); }
};
using Session = std::unique_ptr<RfbSession, SessionDeleter>;

// EXPECT is used because gtest's ASSERT macros need a function returning void; the helpers below
// that return values do the same.
Session Make(unsigned role)
{
    RfbSession* s = nullptr;
    EXPECT_EQ(RfbCreate(&s, role), 0);
    return Session(s);
}

// Checks the return code and copies the bytes, so a result can still be compared after later
// builds. When a failure is expected it returns empty without touching the output pointers.
Bytes Build(RfbSession* s, const RfbMessage& m, int expected = 0)
{
    const char* bytes = nullptr;
    int length = 0;
    EXPECT_EQ(RfbBuildMessage(s, &m, &bytes, &length), expected);
    if (expected != 0)
        return {};
    return Bytes(bytes, bytes + length);
}

// RfbFeed gets a real counter even when the caller does not want it. The count is of records
// waiting in the queue, not of those this call added.
int Feed(RfbSession* s, const Bytes& b, int* queued = nullptr)
{
    int q = 0;
    const int r = RfbFeed(s, b.data(), int(b.size()), &q);
    if (queued)
        *queued = q;
    return r;
}

// A role-0 session that has seen the viewer's 5.5 and built HostInit: normal state.
Session NormalViewer()
{
    Session s = Make(0);
    RfbMessage version {};
    version.code = kRfbProtocolVersion;
    version.major = version.minor = 5;
    // The own version must be built first: a session that has not done so refuses incoming bytes
    // with -1.
    Build(s.get(), version);
    const std::string peer = "RFB 005.005\n";
    Feed(s.get(), Bytes(peer.begin(), peer.end()));
    // Taking the version record out leaves the queue empty, so tests that start from here can
    // count their own records from zero.
    RfbMessage* record = nullptr;
    EXPECT_EQ(RfbNextMessage(s.get(), &record), 0);
    RfbFreeMessage(record, true);
    RfbMessage init {};
    init.code = kRfbHostInit;
    Build(s.get(), init);
    EXPECT_EQ(s->state, kRfbStateNormal);
    return s;
}

} // namespace

TEST(RfbEngine, RolesStartInTheirStatesAndUnknownRolesAreRefused)
{
    const struct {
        unsigned role;
        // Plain numbers pin the state values themselves, which a changed enum would otherwise
        // alter unnoticed.
        int state;
    } cases[] = {{0, 1}, {1, 1}, {4, 1}, {2, 0}, {3, 0}, {5, 0}, {6, 14}, {7, 14}};
    for (const auto& c : cases) {
        Session s = Make(c.role);
        EXPECT_EQ(s->state, c.state) << "role " << c.role;
    }
    RfbSession* none = nullptr;
    // Eight is the first role past the accepted 0 to 7; the output pointer must stay null.
    EXPECT_EQ(RfbCreate(&none, 8), -2);
    EXPECT_EQ(none, nullptr);
}

TEST(RfbEngine, HandshakeBytesAreThePartsBytes)
{
    Session s = Make(0);
    RfbMessage version {};
    version.code = kRfbProtocolVersion;
    version.major = version.minor = 5;
    const Bytes v = Build(s.get(), version);
    EXPECT_EQ(std::string(v.begin(), v.end()), "RFB 005.005\n");
    EXPECT_EQ(s->state, kRfbStateWaitVersion);

    const std::string peer = "RFB 005.005\n";
    int queued = 0;
    EXPECT_EQ(Feed(s.get(), Bytes(peer.begin(), peer.end()), &queued), 0);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(s->state, kRfbStateVersionReceived);
    RfbMessage* record = nullptr;
    ASSERT_EQ(RfbNextMessage(s.get(), &record), 0);
    EXPECT_EQ(record->code, kRfbProtocolVersion);
    EXPECT_EQ(record->major, 5);
    EXPECT_EQ(record->minor, 5);
    RfbFreeMessage(record, true);
    // An empty queue answers -4, which differs from the -3 of a session in error.
    EXPECT_EQ(RfbNextMessage(s.get(), &record), -4);

    RfbMessage init {};
    init.code = kRfbHostInit;
    init.width = 800;
    init.height = 600;
    init.pixelFormat = PixelFormat {8, 8, 0, 1, 7, 7, 3, 0, 3, 6, {}};
    init.text = "PC";
    init.textLength = 2;
    const Bytes hostInit = Build(s.get(), init);
    // 800 is 03 20 and 600 is 02 58. The 16-byte pixel format follows, with 16-bit maxima 7, 7, 3,
    // one-byte shifts 0, 3, 6 and three zero bytes, then the 32-bit text length 2.
    const Bytes expected = {0x03, 0x20, 0x02, 0x58, 0x08, 0x08, 0x00, 0x01, 0x00, 0x07, 0x00, 0x07, 0x00,
                            0x03, 0x00, 0x03, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 'P', 'C'};
    EXPECT_EQ(hostInit, expected);
    EXPECT_EQ(s->state, kRfbStateNormal);
    // HostInit only once.
    Build(s.get(), init, -1);
}

TEST(RfbEngine, HostMessagesHaveThePartsLayout)
{
    // Role 6 can build host messages straight after creation, so no handshake is needed here.
    Session s = Make(6);
    RfbMessage info {};
    info.code = kRfbHostInfo;
    info.infoKey = 0x0A;
    info.text = "Doc";
    info.textLength = 3;
    Bytes hostInfo = Build(s.get(), info);
    EXPECT_EQ(hostInfo[0], 31); // the host overwrites the first two bytes
    hostInfo[0] = 0;
    EXPECT_EQ(hostInfo, (Bytes {0, 0, 0, 1, 0, 0, 0, 0x0A, 0, 0, 0, 3, 'D', 'o', 'c'}));

    RfbMessage update {};
    update.code = kRfbFramebufferUpdate;
    // The shift binds tighter than the OR, so this is 0x84, the second byte of the header.
    update.levels = 8 << 4 | 4;
    update.rectCount = 3;
    EXPECT_EQ(Build(s.get(), update), (Bytes {0x00, 0x84, 0x00, 0x03}));

    Bytes payload(100);
    for (int i = 0; i < 100; ++i)
        payload[i] = std::uint8_t(i);
    RfbMessage rect {};
    rect.code = kRfbEncodedRect;
    rect.x = 16;
    rect.y = 32;
    rect.rectWidth = 64;
    rect.rectHeight = 48;
    rect.payload = payload.data();
    rect.payloadLength = 100;
    // The length field counts the eight bytes of position and size as well as the payload: 100 + 8
    // = 108, or 0x6C. The four bytes before them are not counted.
    Bytes expected = {0x1E, 0x00, 0x00, 0x6C, 0x00, 0x10, 0x00, 0x20, 0x00, 0x40, 0x00, 0x30};
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(Build(s.get(), rect), expected);

    // Payload + 8 must fit 16 bits: 65527 does, 65528 does not.
    Bytes big(65528);
    // The pointer must move to the larger buffer along with the length, since payload holds only
    // 100 bytes.
    rect.payload = big.data();
    rect.payloadLength = 65527;
    EXPECT_EQ(Build(s.get(), rect).size(), 12u + 65527u);
    rect.payloadLength = 65528;
    Build(s.get(), rect, -2);

    RfbMessage size {};
    size.code = kRfbScreenSizeChanged;
    size.width = 1024;
    size.height = 768;
    EXPECT_EQ(Build(s.get(), size), (Bytes {4, 0, 0x04, 0x00, 0x03, 0x00}));
    RfbMessage flag {};
    flag.code = kRfbFullScreenFlag;
    EXPECT_EQ(Build(s.get(), flag), (Bytes {0xE0}));
    RfbMessage format {};
    format.code = kRfbHostPixelFormat;
    format.pixelFormat = PixelFormat {16, 16, 0, 1, 31, 63, 31, 0, 5, 11, {}};
    // The code and three zeros precede the same 16-byte format as in HostInit. Red has shift 0 and
    // blue 11, so red sits in the low bits.
    EXPECT_EQ(Build(s.get(), format),
              (Bytes {33, 0, 0, 0, 16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 0, 5, 11, 0, 0, 0}));
    RfbMessage mark {};
    mark.code = kRfbSequenceMark;
    mark.sequence = 7;
    mark.value = 0x01020304;
    // The value goes out high byte first, after the sequence and two zero bytes.
    EXPECT_EQ(Build(s.get(), mark), (Bytes {34, 7, 0, 0, 1, 2, 3, 4}));

    RfbMessage unknown {};
    unknown.code = 101;
    // An unknown code is a bad argument, -2, not a state error, -1.
    Build(s.get(), unknown, -2);
    const char* bytes = nullptr;
    int length = 0;
    EXPECT_EQ(RfbBuildMessage(s.get(), &flag, nullptr, &length), -2);
    EXPECT_EQ(RfbBuildMessage(s.get(), &flag, &bytes, nullptr), -2);
}

TEST(RfbEngine, HostMessagesWaitForTheNormalState)
{
    Session s = Make(0);
    RfbMessage flag {};
    flag.code = kRfbFullScreenFlag;
    Build(s.get(), flag, -1);
    RfbMessage init {};
    init.code = kRfbHostInit;
    // HostInit is refused as well, because no version has been exchanged; a refused build must
    // leave the state as it was.
    Build(s.get(), init, -1);
    EXPECT_EQ(s->state, kRfbStateCreated);
}

TEST(RfbEngine, ViewerMessagesParseIntoRecords)
{
    Session s = NormalViewer();
    int queued = 0;
    // A KeyEvent in two pieces of 5 and 3 bytes.
    EXPECT_EQ(Feed(s.get(), Bytes {4, 1, 0, 0, 0}, &queued), 0);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(Feed(s.get(), Bytes {0, 0xFF, 0x0D}, &queued), 0);
    EXPECT_EQ(queued, 1);

    Bytes many = {5, 3, 0x01, 0x02, 0x03, 0x04,     // PointerEvent
                  20, 0, 0, 0, 0, 0, 0, 0x0A,       // RestoreWindows
                  0xE0,                             // FullScreenRequest
                  32, 9, 0, 0, 0, 0, 0, 7,          // SequenceAck
                  33, 1, 0, 0, 0, 0, 0, 2,          // ViewerNotify
                  3, 1, 0, 1, 0, 2, 0, 3, 0, 4,     // FramebufferUpdateRequest
                  0, 0, 0, 0, 32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 0, 0, 0}; // SetPixelFormat
    EXPECT_EQ(Feed(s.get(), many, &queued), 0);
    // The seven messages above plus the KeyEvent still waiting from the earlier feed.
    EXPECT_EQ(queued, 8);

    std::vector<RfbMessage> records;
    RfbMessage* record = nullptr;
    while (RfbNextMessage(s.get(), &record) == 0) {
        // The record is copied before it is freed; the checks below read only plain values from
        // the copy.
        records.push_back(*record);
        EXPECT_EQ(RfbFreeMessage(record, true), 0);
    }
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[0].code, kRfbKeyEvent);
    EXPECT_EQ(records[0].downFlag, 1);
    EXPECT_EQ(records[0].keysym, 0xFF0Du);
    EXPECT_EQ(records[1].code, kRfbPointerEvent);
    EXPECT_EQ(records[1].buttonMask, 3);
    EXPECT_EQ(records[1].x, 0x0102);
    EXPECT_EQ(records[1].y, 0x0304);
    EXPECT_EQ(records[2].code, kRfbRestoreWindows);
    EXPECT_EQ(records[2].window, 0x0Au);
    EXPECT_EQ(records[3].code, kRfbFullScreenRequest);
    EXPECT_EQ(records[4].code, kRfbSequenceAck);
    EXPECT_EQ(records[4].sequence, 9);
    EXPECT_EQ(records[4].value, 7u);
    EXPECT_EQ(records[5].code, kRfbViewerNotify);
    EXPECT_EQ(records[6].code, kRfbFramebufferUpdateRequest);
    EXPECT_EQ(records[6].incremental, 1);
    EXPECT_EQ(records[6].rectHeight, 4);
    EXPECT_EQ(records[7].code, kRfbSetPixelFormat);
    EXPECT_EQ(records[7].pixelFormat.bitsPerPixel, 32);
    EXPECT_EQ(records[7].pixelFormat.redMax, 255);
    EXPECT_EQ(records[7].pixelFormat.redShift, 16);
    EXPECT_EQ(RfbFreeMessage(nullptr, true), -2);
}

TEST(RfbEngine, SetEncodingsKeepsFiftyAndCutTextIsSkipped)
{
    Session s = NormalViewer();
    Bytes encodings = {2, 0, 0, 60};
    for (int i = 0; i < 60; ++i) {
        const Bytes e = {0, 0, 0, std::uint8_t(i)};
        encodings.insert(encodings.end(), e.begin(), e.end());
    }
    // Four header bytes plus 60 x 4.
    ASSERT_EQ(encodings.size(), 244u);
    int queued = 0;
    EXPECT_EQ(Feed(s.get(), encodings, &queued), 0);
    EXPECT_EQ(queued, 1);
    // Nothing held means the ten encodings beyond the fifty were consumed too; left behind, they
    // would be parsed as new messages.
    EXPECT_EQ(s->held, 0u);
    RfbMessage* record = nullptr;
    ASSERT_EQ(RfbNextMessage(s.get(), &record), 0);
    EXPECT_EQ(record->encodingCount, 50);
    EXPECT_EQ(record->encodings[49], 49);
    RfbFreeMessage(record, true);

    // ClientCutText of 10 bytes: consumed whole, nothing queued; a partial one waits.
    Bytes cut = {6, 0, 0, 0, 0, 0, 0, 10};
    cut.resize(18, 'x');
    EXPECT_EQ(Feed(s.get(), cut, &queued), 0);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(s->held, 0u);
    // 12 of the 18 bytes (8 of header, 10 of text) stay held until the other six arrive.
    EXPECT_EQ(Feed(s.get(), Bytes(cut.begin(), cut.begin() + 12), &queued), 0);
    EXPECT_EQ(s->held, 12u);
    EXPECT_EQ(Feed(s.get(), Bytes(cut.begin() + 12, cut.end()), &queued), 0);
    EXPECT_EQ(s->held, 0u);
    EXPECT_EQ(s->state, kRfbStateNormal);
}

TEST(RfbEngine, CutTextLongerThanTheCapIsAnErrorAtOnce)
{
    // With the 8-byte header the first length makes 2000001, one over the cap. The other two would
    // wrap in 32-bit arithmetic, to 0 and 7, and so look small if the header were simply added.
    for (const std::uint32_t length : {2000000u - 7u, 0xFFFFFFF8u, 0xFFFFFFFFu}) {
        Session s = NormalViewer();
        const Bytes cut = {6, 0, 0, 0, std::uint8_t(length >> 24), std::uint8_t(length >> 16),
                           std::uint8_t(length >> 8), std::uint8_t(length)};
        // Only the header is fed, so the refusal cannot depend on the text arriving.
        EXPECT_EQ(Feed(s.get(), cut), -3) << length;
        EXPECT_EQ(s->state, kRfbStateError);
    }
    Session fits = NormalViewer();
    // Header and text make exactly 2000000, still allowed; the 0 means the session waits for the
    // text.
    const std::uint32_t length = 2000000u - 8u;
    EXPECT_EQ(Feed(fits.get(), Bytes {6, 0, 0, 0, std::uint8_t(length >> 24), std::uint8_t(length >> 16),
                                      std::uint8_t(length >> 8), std::uint8_t(length)}),
              0);
}

TEST(RfbEngine, ErrorsAreFinal)
{
    Session s = NormalViewer();
    RfbMessage* record = nullptr;
    EXPECT_EQ(Feed(s.get(), Bytes {0x07}), -3);
    EXPECT_EQ(s->state, kRfbStateError);
    // After the error even a valid request is refused, and with -1: the state now forbids feeding,
    // while -3 was for the bad byte itself.
    EXPECT_EQ(Feed(s.get(), Bytes {0xE0}), -1);
    EXPECT_EQ(RfbNextMessage(s.get(), &record), -3);
    RfbMessage flag {};
    flag.code = kRfbFullScreenFlag;
    Build(s.get(), flag, -1);

    // A version line that does not scan.
    Session bad = Make(0);
    RfbMessage version {};
    version.code = kRfbProtocolVersion;
    version.major = version.minor = 5;
    Build(bad.get(), version);
    // Twelve characters, as long as a real version line, so it is refused for its content and not
    // held as incomplete.
    const std::string junk = "HTTP/1.1 200";
    EXPECT_EQ(Feed(bad.get(), Bytes(junk.begin(), junk.end())), -3);

    // Held input beyond two million bytes.
    Session flood = NormalViewer();
    Bytes half(1000000, 0xE0);
    EXPECT_EQ(Feed(flood.get(), Bytes {2, 0, 0xFF, 0xFF}), 0); // waits for 262140 bytes
    // With the four bytes already held this makes 2000001, one over the limit. The result is -2,
    // unlike the -3 of malformed input, yet the session still ends in the error state.
    EXPECT_EQ(Feed(flood.get(), Bytes(1999997, 0)), -2);
    EXPECT_EQ(flood->state, kRfbStateError);
}

TEST(RfbEngine, OtherVersionsStayWaitingForHostInit)
{
    Session s = Make(0);
    RfbMessage version {};
    version.code = kRfbProtocolVersion;
    version.major = version.minor = 5;
    Build(s.get(), version);
    const std::string peer = "RFB 003.008\n";
    int queued = 0;
    // A well-formed line with another version is not an error: it is queued like 5.5, and whoever
    // reads the record decides whether HostInit follows.
    EXPECT_EQ(Feed(s.get(), Bytes(peer.begin(), peer.end()), &queued), 0);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(s->state, kRfbStateVersionReceived);
    // Nothing is parsed while HostInit is due.
    EXPECT_EQ(Feed(s.get(), Bytes {0xE0}, &queued), -1);
    // The refusal leaves the state alone, unlike a parse error, so HostInit remains due.
    EXPECT_EQ(s->state, kRfbStateVersionReceived);
    // Bytes before the own version are refused too.
    Session fresh = Make(0);
    EXPECT_EQ(Feed(fresh.get(), Bytes {0xE0}), -1);
}
