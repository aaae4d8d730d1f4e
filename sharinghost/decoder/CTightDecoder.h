#pragma once

#include "DecodedCursor.h"
#include "JpegDecompressor.h"
#include "PixelFormat.h"
#include "Quenro.h"

#include <cstddef>
#include <cstdint>
#include <vector>
#include <zlib.h>

// The viewer side of the encoder's output: applies Raw, CopyRect, Tight, cursor,
// PointerPos and LastRect results to a framebuffer kept in the wire format.
// Tight's four inflate streams persist, so results must come in the order sent.
class CTightDecoder {
public:
    CTightDecoder();
    ~CTightDecoder();
    CTightDecoder(const CTightDecoder&) = delete;
    CTightDecoder& operator=(const CTightDecoder&) = delete;

    // The format the pixels travel in and the screen size; 0, or -2 when refused.
    int SetFormat(const PixelFormat& format, int width, int height);
    void ResetStreams();

    // 0 applied; -1 malformed result; -2 rectangle outside the screen or no format yet.
    int Decode(const CodecRect& rect, const std::uint8_t* data, std::size_t length);

    const std::vector<std::uint8_t>& Framebuffer() const { return m_framebuffer; }
    int BytesPerPixel() const { return m_format.bitsPerPixel / 8; }
    // A pixel's value in the wire format (byte order undone).
    std::uint32_t PixelAt(int x, int y) const;
    const DecodedCursor& Cursor() const { return m_cursor; }
    int PointerX() const { return m_nPointerX; }
    int PointerY() const { return m_nPointerY; }
    bool LastRectSeen() const { return m_bLastRect; }

private:
    class Reader;

    bool Inside(const CodecRect& rect) const;
    int DecodeRaw(const CodecRect& rect, Reader& in);
    int DecodeCopy(const CodecRect& rect, Reader& in);
    int DecodeRichCursor(const CodecRect& rect, Reader& in);
    int DecodeXCursor(const CodecRect& rect, Reader& in);
    int DecodeTight(const CodecRect& rect, Reader& in);
    int DecodeJpeg(const CodecRect& rect, Reader& in);
    // The filtered bytes of a basic-compression rectangle, inflated when long.
    const std::uint8_t* TakeData(Reader& in, int stream, std::size_t rawLength);

    std::uint32_t ReadTightPixel(const std::uint8_t* in) const;
    void StoreValue(int x, int y, std::uint32_t value);
    void Unfilter(const CodecRect& rect, const std::uint8_t* data);

    PixelFormat m_format {};
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bPacked24 = false;
    int m_nTightPixelBytes = 0;
    std::vector<std::uint8_t> m_framebuffer;
    z_stream m_streams[4];
    bool m_bStreamReady[4] = {false, false, false, false};
    std::vector<std::uint8_t> m_inflated;
    std::vector<std::uint8_t> m_rgb;
    std::vector<int> m_previousRow;
    JpegDecompressor m_jpeg;
    DecodedCursor m_cursor;
    int m_nPointerX = 0;
    int m_nPointerY = 0;
    bool m_bLastRect = false;
};
