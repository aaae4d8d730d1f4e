/*
 * Turns a peer's byte stream into queued message records and builds host messages as bytes, with
 * the session's state deciding what is allowed. RfbFeed appends to the input buffer, parses whole
 * messages and keeps the incomplete tail; RfbNextMessage hands the records out in arrival order.
 * RfbBuildMessage writes into the session's one output buffer and moves the handshake on: building
 * the version makes the session wait for the peer's, and building HostInit opens normal traffic.
 * Malformed input puts the session in an error state that nothing here clears.
 */
#include "RfbSession.h"

#include "WireBytes.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kInitialBuffer = 4096;
constexpr std::size_t kInitialQueue = 500;
// The length of a line such as "RFB 003.008" with its newline.
constexpr std::size_t kVersionLength = 12;

bool KnownCode(std::uint8_t code)
{
    switch (code) {
    case kRfbFramebufferUpdate: case kRfbScreenSizeChanged: case kRfbEncodedRect: case kRfbHostInfo:
    case kRfbFullScreenFlag: case kRfbHostPixelFormat: case kRfbSequenceMark: case kRfbSetPixelFormat:
    case kRfbSetEncodings: case kRfbFramebufferUpdateRequest: case kRfbKeyEvent: case kRfbPointerEvent:
    case kRfbRestoreWindows: case kRfbFullScreenRequest: case kRfbSequenceAck: case kRfbViewerNotify:
    case kRfbProtocolVersion: case kRfbHostInit:
        return true;
    default:
        return false;
    }
}

// Three decimal digits, as "%03d" reads them from a version line.
bool ReadThreeDigits(const unsigned char* p, int* value)
{
    int v = 0;
    for (int i = 0; i < 3; ++i) {
        // A non-digit ends the read before *value is written.
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    *value = v;
    return true;
}

// Picks the state once the peer's version line is in. For role 0 it is the one in which
// RfbBuildMessage accepts HostInit; roles not listed go to Created.
int NextStateAfterVersion(unsigned role)
{
    switch (role) {
    case 0: return kRfbStateVersionReceived;
    case 1: return 2;
    case 4: return 5;
    default: return kRfbStateCreated;
    }
}

// The braces zero the record, so fields the parser does not set read as 0. Returns null when
// memory runs out.
RfbMessage* NewRecord(std::uint8_t code)
{
    auto* record = new (std::nothrow) RfbMessage {};
    if (record)
        record->code = code;
    return record;
}

// Grows the output buffer when needed and refuses sizes above the cap. A resize may move the
// buffer, so callers fetch output.data() after this call.
bool EnsureOutput(RfbSession* session, std::size_t size)
{
    if (size > kRfbBufferCap)
        return false;
    if (session->output.size() < size)
        session->output.resize(size);
    return true;
}

} // namespace

// Roles 2, 3 and 5 start by waiting for the peer's version, 6 and 7 skip the handshake, and 0, 1
// and 4 must build their own version first. The caller owns the session and releases it with
// RfbDestroy.
int RfbCreate(RfbSession** out, unsigned role)
{
    if (!out || role > 7)
        return -2;
    auto* session = new (std::nothrow) RfbSession;
    if (!session)
        return -1;
    session->input.resize(kInitialBuffer);
    session->output.resize(kInitialBuffer);
    session->queue.reserve(kInitialQueue);
    session->role = role;
    switch (role) {
    case 2: case 3: case 5: session->state = kRfbStateWaitVersion; break;
    case 6: case 7: session->state = kRfbStateNormal; break;
    default: session->state = kRfbStateCreated; break;
    }
    *out = session;
    return 0;
}

// Parses one message at offset, which must not exceed held. Returns 1 when more bytes are needed,
// 0 with *consumed set when a message was complete, and -3 for an unknown type, an oversized
// length or no memory. The first switch finds the full length and the second runs once all of it
// is held, so its fixed offsets stay inside the data.
int RfbParseMessage(RfbSession* session, std::size_t offset, std::size_t* consumed)
{
    const unsigned char* p = session->input.data() + offset;
    const std::size_t held = session->held - offset;
    if (held == 0)
        return 1;
    const std::uint8_t type = p[0];
    std::size_t need = 0;
    switch (type) {
    case 0: need = 20; break;
    case 2:
        if (held < 4)
            return 1;
        // Four header bytes and four per encoding: a count of 3 needs 16 bytes.
        need = 4 + 4 * std::size_t(WireBytes::Read16(p + 2));
        break;
    case 3: need = 10; break;
    case 4: need = 8; break;
    case 5: need = 6; break;
    case 6: {
        if (held < 8)
            return 1;
        // 64 bits: a length near 4 GB must not wrap into a small one.
        const std::uint64_t total = 8 + std::uint64_t(WireBytes::Read32(p + 4));
        // Refused as soon as the header is in, since the input buffer could never hold the whole
        // message.
        if (total > kRfbBufferCap)
            return -3;
        need = std::size_t(total);
        break;
    }
    case 20: case 32: case 33: need = 8; break;
    case 0xE0: need = 1; break;
    default: return -3;
    }
    if (held < need)
        return 1;
    *consumed = need;
    if (type == 6)
        return 0; // cut text is skipped, no record

    // Indexed by wire type, so type 3 gives 153. The 0 fills the place of type 1, which the switch
    // above has already refused.
    static constexpr std::uint8_t kCodes[] = {150, 0, 152, 153, 154, 155};
    const std::uint8_t code = type < 6 ? kCodes[type]
        : type == 20 ? kRfbRestoreWindows : type == 32 ? kRfbSequenceAck : type == 33 ? kRfbViewerNotify
        : kRfbFullScreenRequest;
    RfbMessage* record = NewRecord(code);
    if (!record)
        return -3;
    switch (type) {
    case 0: record->pixelFormat = WireBytes::ReadPixelFormat(p + 4); break;
    case 2: {
        const std::uint16_t n = WireBytes::Read16(p + 2);
        // Stores the number kept, not the number sent. The length above came from the full count,
        // so a list of 60 still consumes 244 bytes and the next message starts in the right place.
        record->encodingCount = n < kRfbMaxKeptEncodings ? n : kRfbMaxKeptEncodings;
        for (int i = 0; i < record->encodingCount; ++i)
            record->encodings[i] = std::int32_t(WireBytes::Read32(p + 4 + 4 * i));
        break;
    }
    case 3:
        record->incremental = p[1];
        record->x = WireBytes::Read16(p + 2);
        record->y = WireBytes::Read16(p + 4);
        record->rectWidth = WireBytes::Read16(p + 6);
        record->rectHeight = WireBytes::Read16(p + 8);
        break;
    case 4:
        record->downFlag = p[1];
        record->keysym = WireBytes::Read32(p + 4);
        break;
    case 5:
        record->buttonMask = p[1];
        record->x = WireBytes::Read16(p + 2);
        record->y = WireBytes::Read16(p + 4);
        break;
    case 20: record->window = WireBytes::Read32(p + 4); break;
    case 32: case 33:
        record->sequence = p[1];
        record->value = WireBytes::Read32(p + 4);
        break;
    default: break;
    }
    // The queue owns the record until RfbNextMessage hands it out.
    session->queue.push_back(record);
    return 0;
}

// Accepts a stream cut at any point. Returns 0 when the bytes were parsed or wait for their
// remainder, -1 when the state takes no input or memory is short, -2 for bad arguments or too much
// data, and -3 for malformed or unexpected bytes. *queued receives the whole queue length, not the
// number added, and is left alone by the early returns.
int RfbFeed(RfbSession* session, const unsigned char* bytes, int length, int* queued)
{
    if (!session || length < 0 || (length > 0 && !bytes))
        return -2;
    if (session->state == kRfbStateError)
        return -1;
    // Bytes left over from earlier calls count towards the cap too.
    const std::size_t total = session->held + std::size_t(length);
    if (total > kRfbBufferCap) {
        session->state = kRfbStateError;
        return -2;
    }
    if (session->input.size() < total)
        session->input.resize(total);
    if (length > 0)
        std::memcpy(session->input.data() + session->held, bytes, std::size_t(length));
    session->held = total;

    std::size_t offset = 0;
    int result = 0;
    bool parsedAny = false;
    // The state is read again on each turn, because a parsed version line changes it while bytes
    // may still be left.
    while (offset < session->held) {
        const unsigned char* front = session->input.data() + offset;
        const std::size_t left = session->held - offset;
        if (session->state == kRfbStateWaitVersion) {
            if (left < kVersionLength)
                break;
            int major = 0;
            int minor = 0;
            // Checked by position: tag at 0, digits at 4, dot at 7, digits at 8. "RFB 003.008"
            // gives major 3 and minor 8.
            if (std::memcmp(front, "RFB ", 4) != 0 || !ReadThreeDigits(front + 4, &major) || front[7] != '.'
                || !ReadThreeDigits(front + 8, &minor)) {
                session->state = kRfbStateError;
                result = -3;
                break;
            }
            RfbMessage* record = NewRecord(kRfbProtocolVersion);
            // Neither offset nor state has moved, so a later feed tries the same line again.
            if (!record) {
                result = -1;
                break;
            }
            record->major = major;
            record->minor = minor;
            session->queue.push_back(record);
            offset += kVersionLength;
            session->state = NextStateAfterVersion(session->role);
            parsedAny = true;
        } else if (session->state == kRfbStateNormal) {
            const unsigned role = session->role;
            // These roles accept no viewer messages, so input in the normal state is a protocol
            // error.
            if (role == 2 || role == 3 || role == 5 || role == 7) {
                session->state = kRfbStateError;
                result = -3;
                break;
            }
            std::size_t consumed = 0;
            const int parsed = RfbParseMessage(session, offset, &consumed);
            // An incomplete message stays in the buffer for a later feed to finish.
            if (parsed == 1)
                break;
            if (parsed != 0) {
                session->state = kRfbStateError;
                result = -3;
                break;
            }
            offset += consumed;
            parsedAny = true;
        } else {
            // Created or waiting for HostInit: the bytes wait until the state moves on.
            if (!parsedAny)
                result = -1;
            // The bytes are stored even when the result is -1, so the caller must not feed them
            // again.
            break;
        }
    }
    // The unparsed tail moves to the front once, after the loop, not once per message. It takes
    // memmove because the ranges can overlap: with 30 bytes held and 10 parsed, bytes 10 to 29
    // move to 0 to 19.
    if (offset > 0) {
        std::memmove(session->input.data(), session->input.data() + offset, session->held - offset);
        session->held -= offset;
    }
    if (queued)
        *queued = int(session->queue.size());
    return result;
}

// Passes the oldest record and its ownership to the caller, who frees it with RfbFreeMessage. An
// empty queue gives -4. In the error state, records still queued are withheld with -3 and wait for
// RfbDestroy.
int RfbNextMessage(RfbSession* session, RfbMessage** out)
{
    if (!session || !out)
        return -2;
    if (session->state == kRfbStateError)
        return -3;
    if (session->queue.empty())
        return -4;
    *out = session->queue.front();
    session->queue.erase(session->queue.begin());
    return 0;
}

// *bytes points into the session's output buffer, so the caller must send or copy it before the
// next build or RfbDestroy. Refusals come before the state changes, so a refused call leaves the
// handshake where it was.
int RfbBuildMessage(RfbSession* session, const RfbMessage* message, const char** bytes, int* length)
{
    if (!session || !message || !bytes || !length)
        return -2;
    if (!KnownCode(message->code))
        return -2;
    if (session->state == kRfbStateError)
        return -1;
    const std::uint8_t code = message->code;
    std::size_t size = 0;
    unsigned char* o = nullptr;
    if (code == kRfbProtocolVersion) {
        if (session->state != kRfbStateCreated)
            return -1;
        // The extra byte holds the terminating zero snprintf writes; the length handed back leaves
        // it out.
        if (!EnsureOutput(session, kVersionLength + 1))
            return -2;
        o = session->output.data();
        // The remainder keeps a large number from widening the line: 1003 is written as 003.
        std::snprintf(reinterpret_cast<char*>(o), kVersionLength + 1, "RFB %03d.%03d\n", message->major % 1000,
                      message->minor % 1000);
        size = kVersionLength;
        session->state = kRfbStateWaitVersion;
    } else if (code == kRfbHostInit) {
        const unsigned role = session->role;
        if (session->state != kRfbStateVersionReceived || !(role == 0 || role == 1 || role == 4))
            return -1;
        if (message->textLength > 0 && !message->text)
            return -2;
        // Width and height take 4 bytes, the pixel format 16 and the name length 4. The name
        // follows without a terminator, so a 5-byte name makes 29 bytes.
        size = 24 + std::size_t(message->textLength);
        if (!EnsureOutput(session, size))
            return -2;
        o = session->output.data();
        WireBytes::Write16(o, message->width);
        WireBytes::Write16(o + 2, message->height);
        WireBytes::WritePixelFormat(o + 4, message->pixelFormat);
        WireBytes::Write32(o + 20, message->textLength);
        if (message->textLength)
            std::memcpy(o + 24, message->text, message->textLength);
        session->state = kRfbStateNormal;
    } else if (code >= 100 && code < 150) {
        if (session->state != kRfbStateNormal)
            return -1;
        switch (code) {
        case kRfbFramebufferUpdate:
            size = 4;
            // The fixed-size cases can ignore the result, because the buffer starts at 4096 bytes
            // and nothing here shrinks it.
            EnsureOutput(session, size);
            o = session->output.data();
            o[0] = 0;
            o[1] = message->levels;
            WireBytes::Write16(o + 2, message->rectCount);
            break;
        case kRfbScreenSizeChanged:
            size = 6;
            EnsureOutput(session, size);
            o = session->output.data();
            o[0] = 4;
            o[1] = 0;
            WireBytes::Write16(o + 2, message->width);
            WireBytes::Write16(o + 4, message->height);
            break;
        case kRfbEncodedRect: {
            // A null payload counts as empty, whatever its length says.
            const int payload = message->payload ? message->payloadLength : 0;
            // The 16-bit length field also covers the rectangle's 8 bytes, which leaves at most
            // 65527 for the payload.
            if (payload < 0 || payload + 8 > 0xFFFF)
                return -2;
            // A payload of 100 makes 112 bytes, with 108 in the length field.
            size = 12 + std::size_t(payload);
            if (!EnsureOutput(session, size))
                return -2;
            o = session->output.data();
            o[0] = 30;
            o[1] = 0;
            WireBytes::Write16(o + 2, std::uint16_t(payload + 8));
            WireBytes::Write16(o + 4, message->x);
            WireBytes::Write16(o + 6, message->y);
            WireBytes::Write16(o + 8, message->rectWidth);
            WireBytes::Write16(o + 10, message->rectHeight);
            if (payload)
                std::memcpy(o + 12, message->payload, std::size_t(payload));
            break;
        }
        case kRfbHostInfo:
            if (message->textLength > 0 && !message->text)
                return -2;
            size = 4 + 8 + std::size_t(message->textLength);
            if (!EnsureOutput(session, size))
                return -2;
            o = session->output.data();
            o[0] = 31;
            o[1] = 0;
            // The entry count: one key and text per message.
            WireBytes::Write16(o + 2, 1);
            WireBytes::Write32(o + 4, message->infoKey);
            WireBytes::Write32(o + 8, message->textLength);
            if (message->textLength)
                std::memcpy(o + 12, message->text, message->textLength);
            break;
        case kRfbFullScreenFlag:
            size = 1;
            o = session->output.data();
            o[0] = 0xE0;
            break;
        case kRfbHostPixelFormat:
            size = 20;
            EnsureOutput(session, size);
            o = session->output.data();
            o[0] = 33;
            o[1] = o[2] = o[3] = 0;
            WireBytes::WritePixelFormat(o + 4, message->pixelFormat);
            break;
        case kRfbSequenceMark:
            size = 8;
            EnsureOutput(session, size);
            o = session->output.data();
            o[0] = 34;
            o[1] = message->sequence;
            o[2] = o[3] = 0;
            WireBytes::Write32(o + 4, message->value);
            break;
        default:
            return -2;
        }
    } else {
        // Viewer messages are parsed here, never built.
        return -2;
    }
    *bytes = reinterpret_cast<const char*>(session->output.data());
    *length = int(size);
    return 0;
}

// With freeRecord false this merely checks the code, which suits a record on the caller's stack.
// Pass true once, for a record that came from RfbNextMessage.
int RfbFreeMessage(RfbMessage* message, bool freeRecord)
{
    if (!message || !KnownCode(message->code))
        return -2;
    // Records own no further memory: names and payloads are borrowed, encodings inline.
    if (freeRecord)
        delete message;
    return 0;
}

// Frees the records still queued along with the session. Records already taken stay with the
// caller, but bytes from RfbBuildMessage become invalid.
int RfbDestroy(RfbSession* session)
{
    if (!session)
        return -2;
    for (RfbMessage* record : session->queue)
        delete record;
    delete session;
    return 0;
}
