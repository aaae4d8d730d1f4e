#pragma once

#include "CTightDecoder.h"
#include "CTightEncoder.h"
#include "SyntheticScreen.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// How a result travelled, read from its encoding number and Tight control byte.
enum class Way { Raw, CopyRect, Fill, Mono, Indexed, FullColour, Gradient, Jpeg, Other };

struct EncodedResult {
    CodecRect rect;
    std::vector<std::uint8_t> bytes;
};

Way WayOf(const EncodedResult& result);
const char* WayName(Way way);

// An encoder and our decoder on one screen: encode rectangles, apply every
// result to the decoder, and compare its screen with what the encoder saw.
class RoundTrip {
public:
    RoundTrip(const PixelFormat& local, const PixelFormat& remote, int width, int height,
              std::unique_ptr<CTightEncoder> encoder = nullptr);

    CTightEncoder& Encoder() { return *m_encoder; }
    CTightDecoder& Decoder() { return m_decoder; }
    std::vector<std::uint8_t>& Screen() { return m_screen; }
    void Paint(const std::vector<std::uint32_t>& rgb) { m_screen = SyntheticScreen::ToFormat(rgb, m_local); }

    // Encodes and decodes one rectangle; false when a result fails to decode.
    bool Send(const CodecRect& rect);
    // The same for a CopyRect of the rectangle from `delta` pixels away.
    bool SendCopy(const CodecPoint& delta, const CodecRect& rect);
    std::vector<EncodedResult>& LastResults() { return m_lastResults; }
    std::map<Way, int>& Ways() { return m_ways; }

    // Pixels of the rectangle that differ from the translated screen.
    int Mismatches(const CodecRect& rect) const;
    // Largest difference of one 8-bit colour component, and the mean one.
    void ComponentError(const CodecRect& rect, int* largest, double* mean) const;

    std::uint32_t Expected(int x, int y) const;
    bool SetupOk() const { return m_bSetupOk; }

private:
    bool Collect();

    PixelFormat m_local;
    int m_nWidth;
    int m_nHeight;
    std::unique_ptr<CTightEncoder> m_encoder;
    CTightDecoder m_decoder;
    std::vector<std::uint8_t> m_screen;
    std::vector<EncodedResult> m_lastResults;
    std::map<Way, int> m_ways;
    bool m_bSetupOk = false;
};

// The formats a viewer may ask for, by name, for parameterised tests.
struct NamedFormat {
    const char* name;
    PixelFormat format;
};

extern const NamedFormat kRemoteFormats[];
extern const int kRemoteFormatCount;
extern const NamedFormat kLocalFormats[];
extern const int kLocalFormatCount;
