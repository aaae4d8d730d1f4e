/*
 * Offers the interface through which a caller turns screen changes into encoded results and
 * fetches them one by one. The order is Init, both formats, one put, then GetResult until the
 * queue is drained, because the next put takes the pool memory back. A derived encoder replaces
 * the virtual steps and shares the protected checks, translator, pool and Append.
 */
#pragma once

#include "BufferPool.h"
#include "PixelTranslator.h"
#include "Quenro.h"
#include "ResultQueue.h"

#include <cstdint>
#include <memory>

// The basic encoder: Raw, CopyRect, the cursor encodings and LastRect. Results
// live in the pool until the next put operation.
class CRectEncoder {
public:
    CRectEncoder() = default;
    virtual ~CRectEncoder() = default;
    CRectEncoder(const CRectEncoder&) = delete;
    CRectEncoder& operator=(const CRectEncoder&) = delete;

    // Creates the pool and returns -1 when that fails; a second call keeps the existing pool.
    virtual int Init();
    // Tells how many results PutRect will queue for the rectangle; CTightEncoder answers 0 when
    // the pixels decide the number.
    virtual int NumCodecRects(const CodecRect& rect, int* count);
    virtual int TranslateRect(const std::uint8_t* framebuffer, std::uint8_t* destination, const CodecRect& rect);
    virtual int SetStreamHead();
    virtual int PutRect(const std::uint8_t* framebuffer, const CodecRect& rect);
    virtual int PutCursor(const std::uint8_t* mask, const std::uint8_t* colour, const CodecRect& rect,
                          const CodecPoint& hotSpot);
    virtual int PutCopy(const CodecPoint& delta, const CodecRect& rect);
    virtual int PutLastRect();
    virtual int GetResult(CodecRect* rect, const std::uint8_t** data, int* length);

    int SetLocalFormat(const PixelFormat& format, std::uint16_t width, std::uint16_t height);
    int SetRemoteFormat(const PixelFormat& format);
    void SetCompressLevel(unsigned level);
    void SetQualityLevel(unsigned level);

    int CompressLevel() const { return m_nCompressLevel; }
    int QualityLevel() const { return m_nQualityLevel; }
    const PixelFormat& LocalFormat() const { return m_localFormat; }
    const PixelFormat& OutputFormat() const { return m_translator.OutputFormat(); }
    int BytesPerSourceLine() const { return m_nBytesPerLine; }
    const ResultQueue& Results() const { return m_results; }

protected:
    // 0 bits per pixel marks a format that has not been set.
    bool FormatsSet() const { return m_localFormat.bitsPerPixel != 0 && m_remoteFormat.bitsPerPixel != 0; }
    bool CanTranslate() const { return FormatsSet() && m_translator.Ready(); }
    // A rectangle is read only when it lies wholly inside the local framebuffer.
    bool InsideFramebuffer(int x, int y, int width, int height) const;
    // Shared checks of every framebuffer put: 0 to go on, -1 or -2 to return.
    int CheckFramebufferRect(const CodecRect& rect) const;
    int PutRaw(const std::uint8_t* framebuffer, const CodecRect& rect);
    int Append(const CodecRect& rect, const std::uint8_t* data, int length);

    // Empty until Init has run.
    std::unique_ptr<BufferPool> m_pool;
    PixelFormat m_localFormat {};
    PixelFormat m_remoteFormat {};
    PixelTranslator m_translator;
    // Bytes, not pixels; set together with the framebuffer size by SetLocalFormat.
    int m_nBytesPerLine = 0;
    int m_nFramebufferWidth = 0;
    int m_nFramebufferHeight = 0;
    int m_nCompressLevel = 6;
    // 0 to 9, or -1 when no quality was asked for.
    int m_nQualityLevel = -1;

private:
    int SetFormat(PixelFormat& slot, const PixelFormat& format);

    ResultQueue m_results;
};
