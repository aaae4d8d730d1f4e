/*
 * Turns the bytes a client has sent so far into one message at a time. The first byte picks the
 * layout; the case then waits for its fixed part, checks a length the client chose before relying
 * on it, and reports how many bytes it consumed. No state is kept between calls, so the caller
 * holds the unread bytes: it calls again with more after 1, and moves on by used after 0.
 */
#include "GatewayClientParser.h"

#include "WireBytes.h"

using WireBytes::Read16;
using WireBytes::Read32;

int GatewayClientParser::Parse(const std::uint8_t* p, std::size_t held, std::size_t* used, GatewayClientMessage* out)
{
    if (held == 0)
        return 1;
    *out = GatewayClientMessage {};
    switch (p[0]) {
    case 0:
        if (held < 20)
            return 1;
        out->type = GatewayClientMessage::kSetPixelFormat;
        out->format.bitsPerPixel = p[4];
        out->format.depth = p[5];
        out->format.bigEndian = p[6];
        out->format.trueColour = p[7];
        out->format.redMax = Read16(p + 8);
        out->format.greenMax = Read16(p + 10);
        out->format.blueMax = Read16(p + 12);
        out->format.redShift = p[14];
        out->format.greenShift = p[15];
        out->format.blueShift = p[16];
        *used = 20;
        return 0;
    case 2: {
        if (held < 4)
            return 1;
        const std::uint16_t count = Read16(p + 2);
        // Checked before waiting for the list, so four bytes are enough to refuse a count of
        // 0x0401 (1025).
        if (count > kMaxEncodings)
            return -1;
        const std::size_t need = 4 + 4 * std::size_t(count);
        if (held < need)
            return 1;
        out->type = GatewayClientMessage::kSetEncodings;
        // Encoding numbers are signed: 0xFFFFFF21 on the wire becomes -223.
        for (std::uint16_t i = 0; i < count; ++i)
            out->encodings.push_back(std::int32_t(Read32(p + 4 + 4 * i)));
        *used = need;
        return 0;
    }
    case 3:
        if (held < 10)
            return 1;
        out->type = GatewayClientMessage::kUpdateRequest;
        out->incremental = p[1] != 0;
        out->x = Read16(p + 2);
        out->y = Read16(p + 4);
        out->width = Read16(p + 6);
        out->height = Read16(p + 8);
        *used = 10;
        return 0;
    case 4:
        if (held < 8)
            return 1;
        out->type = GatewayClientMessage::kKey;
        out->down = p[1] != 0;
        out->keysym = Read32(p + 4);
        *used = 8;
        return 0;
    case 5:
        if (held < 6)
            return 1;
        out->type = GatewayClientMessage::kPointer;
        out->buttonMask = p[1];
        out->x = Read16(p + 2);
        out->y = Read16(p + 4);
        *used = 6;
        return 0;
    case 6: {
        if (held < 8)
            return 1;
        const std::uint32_t length = Read32(p + 4);
        if (length > kMaxCutText)
            return -1;
        if (held < 8 + std::size_t(length))
            return 1;
        // The text is skipped, not stored: a length of 2 gives used = 10 and a message with only
        // its type set.
        out->type = GatewayClientMessage::kCutText;
        *used = 8 + length;
        return 0;
    }
    default:
        return -1;
    }
}
