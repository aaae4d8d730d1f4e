#pragma once
// The media type of one writer input: uncompressed frames of a fixed size, or
// PCM sound. Frames are top-down rows, packed without padding.

#include <array>
#include <cstdint>

enum class WMInputSubtype {
    Unset,
    RGB32, // bytes B, G, R, unused
    RGB24, // bytes B, G, R
    RGB565, // little-endian 16-bit words, red in the high bits
    RGB8, // palette indexes
    YUY2, // Y0 U Y1 V
    PCM,
};

struct WMInputFormat {
    WMInputSubtype subtype = WMInputSubtype::Unset;
    int width = 0;
    int height = 0;
    // RGB8 only: 0x00RRGGBB per index.
    std::array<uint32_t, 256> palette {};
    // PCM only.
    int samplesPerSecond = 0;
    int channels = 0;
    int bitsPerSample = 0;

    static WMInputFormat Video(WMInputSubtype subtype, int width, int height)
    {
        WMInputFormat format;
        format.subtype = subtype;
        format.width = width;
        format.height = height;
        return format;
    }
    static WMInputFormat Pcm(int samplesPerSecond, int channels, int bitsPerSample)
    {
        WMInputFormat format;
        format.subtype = WMInputSubtype::PCM;
        format.samplesPerSecond = samplesPerSecond;
        format.channels = channels;
        format.bitsPerSample = bitsPerSample;
        return format;
    }
    // Bytes of one frame; 0 for sound.
    int FrameBytes() const;
};
