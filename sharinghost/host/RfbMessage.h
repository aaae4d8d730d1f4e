#pragma once

#include "PixelFormat.h"

#include <cstdint>

// Message codes: host-to-viewer = wire type + 100, viewer messages = wire type + 150,
// the host's own viewer messages 180-183, handshake 200-206.
enum RfbMessageCode : std::uint8_t {
    kRfbFramebufferUpdate = 100,
    kRfbScreenSizeChanged = 104,
    kRfbEncodedRect = 130,
    kRfbHostInfo = 131,
    kRfbFullScreenFlag = 132,
    kRfbHostPixelFormat = 133,
    kRfbSequenceMark = 134,
    kRfbSetPixelFormat = 150,
    kRfbSetEncodings = 152,
    kRfbFramebufferUpdateRequest = 153,
    kRfbKeyEvent = 154,
    kRfbPointerEvent = 155,
    kRfbRestoreWindows = 180,
    kRfbFullScreenRequest = 181,
    kRfbSequenceAck = 182,
    kRfbViewerNotify = 183,
    kRfbProtocolVersion = 200,
    kRfbHostInit = 204,
};

// SetEncodings keeps at most this many of the viewer's encodings.
constexpr int kRfbMaxKeptEncodings = 50;

// One message as a fixed-size record, fields in host byte order. Which fields
// count depends on the code; pointers are borrowed (the builder copies the bytes
// into the wire form at once), so a record owns nothing but itself.
struct RfbMessage {
    std::uint8_t code;
    // FramebufferUpdate: compression << 4 | quality, and the count (0xFFFF open).
    std::uint8_t levels;
    std::uint16_t rectCount;
    // ScreenSizeChanged, HostInit.
    std::uint16_t width;
    std::uint16_t height;
    // EncodedRect: the result's rectangle and bytes; FramebufferUpdateRequest: the area.
    std::uint16_t x;
    std::uint16_t y;
    std::uint16_t rectWidth;
    std::uint16_t rectHeight;
    const unsigned char* payload;
    int payloadLength;
    // HostInfo (one entry), HostInit (name).
    std::uint32_t infoKey;
    const char* text;
    std::uint32_t textLength;
    // HostPixelFormat, SetPixelFormat, HostInit.
    PixelFormat pixelFormat;
    // SequenceMark, SequenceAck, ViewerNotify.
    std::uint8_t sequence;
    std::uint32_t value;
    // SetEncodings: the count sent and the first 50.
    std::uint16_t encodingCount;
    std::int32_t encodings[kRfbMaxKeptEncodings];
    // FramebufferUpdateRequest.
    std::uint8_t incremental;
    // KeyEvent.
    std::uint8_t downFlag;
    std::uint32_t keysym;
    // PointerEvent (x and y above).
    std::uint8_t buttonMask;
    // RestoreWindows.
    std::uint32_t window;
    // ProtocolVersion.
    int major;
    int minor;
};
