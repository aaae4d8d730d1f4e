#pragma once

#include "PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One message of a public RFB client (RFC 6143, after the handshake).
struct GatewayClientMessage {
    enum Type { kSetPixelFormat, kSetEncodings, kUpdateRequest, kKey, kPointer, kCutText };
    Type type = kSetPixelFormat;
    PixelFormat format {};
    std::vector<std::int32_t> encodings;
    bool incremental = false;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    bool down = false;
    std::uint32_t keysym = 0;
    std::uint8_t buttonMask = 0;
};

// Reads client messages with bounded lengths.
class GatewayClientParser {
public:
    static constexpr std::uint16_t kMaxEncodings = 1024;
    static constexpr std::uint32_t kMaxCutText = 1 << 20;

    // 0 one message in out (used bytes consumed), 1 incomplete, -1 malformed.
    static int Parse(const std::uint8_t* bytes, std::size_t held, std::size_t* used, GatewayClientMessage* out);
};
