#pragma once

#include "CRectEncoder.h"
#include "DeflateStream.h"
#include "JpegCompressor.h"
#include "TightPalette.h"
#include "TightTuning.h"

#include <cstdint>
#include <memory>
#include <vector>

// The Tight encoder: solid areas as Fill, the rest cut into sub-rectangles that
// go as Mono, Indexed, Full-colour, Gradient or JPEG through four persistent
// deflate streams; any sub-rectangle that fails goes as Raw.
class CTightEncoder : public CRectEncoder {
public:
    CTightEncoder() = default;
    ~CTightEncoder() override = default;

    int Init() override;
    int NumCodecRects(const CodecRect& rect, int* count) override;
    int SetStreamHead() override;
    int PutRect(const std::uint8_t* framebuffer, const CodecRect& rect) override;

    std::uint8_t PendingResetBits() const { return m_nResetBits; }

protected:
    // The room deflate gets for n bytes; the pool block behind the header always holds it.
    virtual std::size_t CompressRoom(std::size_t n) const { return n + n / 100 + 16; }

private:
    enum Stream { kFullColourStream = 0, kMonoStream = 1, kIndexedStream = 2, kGradientStream = 3 };

    // A header under construction; the palette is its largest part.
    struct Header {
        std::uint8_t bytes[16 + 256 * 4];
        int length = 0;
    };

    const TightTuning& CompressRow() const { return kTightTuning[m_nCompressLevel]; }
    const TightTuning& QualityRow() const { return kTightTuning[m_nQualityLevel]; }
    int PixelBytes() const { return OutputFormat().bitsPerPixel / 8; }

    int EncodeRect(int x, int y, int w, int h);
    void SendSimply(int x, int y, int w, int h);
    void SendSubrect(int x, int y, int w, int h);
    void SendSolid(int x, int y, int w, int h);

    bool IsSolid(int x, int y, int w, int h, std::uint32_t* colour, bool matchColour) const;
    void FindBestSolidArea(int x, int y, int w, int h, std::uint32_t colour, int* bestW, int* bestH) const;
    void ExtendSolidArea(int x, int y, int w, int h, std::uint32_t colour, int* xb, int* yb, int* wb,
                         int* hb) const;

    // The current sub-rectangle's pixels in the viewer's format, in the work
    // buffer where the ways that rewrite them in place expect them.
    std::uint8_t* WorkPixels();
    int CountColours(int w, int h, int maxColours);
    bool IsSmooth(int w, int h) const;

    int SendFill(const CodecRect& rect);
    int SendMono(const CodecRect& rect);
    int SendIndexed(const CodecRect& rect);
    int SendFullColour(const CodecRect& rect);
    int SendGradient(const CodecRect& rect);
    int SendJpeg(const CodecRect& rect, int quality);
    // Compresses n work-buffer bytes behind the header and queues the result.
    int SendCompressed(const CodecRect& rect, Header& header, int controlBase, Stream stream, int level,
                       int strategy, std::size_t n, std::size_t dataOffset);

    void AddPixel(Header& header, std::uint32_t pixel) const;
    void PackedShifts(int shifts[3]) const;
    // 32-bit pixels to 3 bytes R, G, B; out may be the source itself.
    int PackPixels(const std::uint8_t* source, int n, std::uint8_t* out) const;
    void FilterGradient(int w, int h);

    const std::uint8_t* m_framebuffer = nullptr;
    // The sub-rectangle being sent and where its viewer-format pixels are read.
    CodecRect m_subrect {};
    const std::uint8_t* m_pixels = nullptr;
    int m_nPitch = 0;
    bool m_bWorkBufferFilled = false;
    int m_nPaletteColours = 0;
    std::uint32_t m_monoBackground = 0;
    std::uint32_t m_monoForeground = 0;
    TightPalette m_palette;
    DeflateStream m_streams[4];
    std::unique_ptr<std::uint8_t[]> m_workBuffer;
    std::size_t m_nWorkBufferSize = 0;
    std::vector<int> m_previousRow;
    std::vector<std::uint8_t> m_rgbRows;
    JpegCompressor m_jpeg;
    bool m_bPacked24 = false;
    std::uint8_t m_nResetBits = 0x0F;
};
