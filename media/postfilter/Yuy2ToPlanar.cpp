/*
 * Splits packed YUY2 into separate planes two lines at a time, once with SSE2 and once in plain
 * code that has to give the same bytes. The vector version takes whole groups of 16 pixels and
 * hands the remaining columns of the line pair to PairScalar, which does all the work of the
 * scalar version. Nothing is kept between calls, so a change to the rounding must be made in both
 * paths.
 */
#include "Yuy2ToPlanar.h"

#include <emmintrin.h>

namespace {

// Handles columns `from` to `width` of one line pair, both even. Four bytes Y U Y V hold two
// pixels, so x = 4 reads from byte 8 and writes chroma sample 2.
void PairScalar(const std::uint8_t* row0, const std::uint8_t* row1, int from, int width, std::uint8_t* y0,
                std::uint8_t* y1, std::uint8_t* u, std::uint8_t* v)
{
    for (int x = from; x < width; x += 2) {
        const std::uint8_t* a = row0 + 2 * x;
        const std::uint8_t* b = row1 + 2 * x;
        y0[x] = a[0];
        y0[x + 1] = a[2];
        y1[x] = b[0];
        y1[x + 1] = b[2];
        u[x / 2] = static_cast<std::uint8_t>((a[1] + b[1] + 1) >> 1);
        // The sum is formed in int and cannot wrap: 200 and 255 give 456 >> 1 = 228.
        v[x / 2] = static_cast<std::uint8_t>((a[3] + b[3] + 1) >> 1);
    }
}

} // namespace

void Yuy2ToPlanarScalar(const std::uint8_t* src, int srcStride, int width, int height, std::uint8_t* y, int yStride,
                        std::uint8_t* u, std::uint8_t* v, int uvStride)
{
    for (int line = 0; line + 1 < height; line += 2) {
        const std::uint8_t* row0 = src + static_cast<std::ptrdiff_t>(line) * srcStride;
        PairScalar(row0, row0 + srcStride, 0, width, y + static_cast<std::ptrdiff_t>(line) * yStride,
                   y + static_cast<std::ptrdiff_t>(line + 1) * yStride, u + static_cast<std::ptrdiff_t>(line / 2) * uvStride,
                   v + static_cast<std::ptrdiff_t>(line / 2) * uvStride);
    }
}

void Yuy2ToPlanar(const std::uint8_t* src, int srcStride, int width, int height, std::uint8_t* y, int yStride,
                  std::uint8_t* u, std::uint8_t* v, int uvStride)
{
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    // A width of 34 gives 32 and leaves columns 32 and 33 to PairScalar; below 16 it is 0 and the
    // vector loop does not run.
    const int vectorWidth = width & ~15; // 16 pixels, 32 source bytes a step
    for (int line = 0; line + 1 < height; line += 2) {
        const std::uint8_t* row0 = src + static_cast<std::ptrdiff_t>(line) * srcStride;
        const std::uint8_t* row1 = row0 + srcStride;
        std::uint8_t* y0 = y + static_cast<std::ptrdiff_t>(line) * yStride;
        std::uint8_t* y1 = y0 + yStride;
        std::uint8_t* uLine = u + static_cast<std::ptrdiff_t>(line / 2) * uvStride;
        std::uint8_t* vLine = v + static_cast<std::ptrdiff_t>(line / 2) * uvStride;
        for (int x = 0; x < vectorWidth; x += 16) {
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 2 * x));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 2 * x + 16));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + 2 * x));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + 2 * x + 16));
            // Luma is the low byte of each 16-bit word. With the chroma masked off no word exceeds
            // 255, so the saturating pack changes no value and joins both halves in pixel order.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(y0 + x),
                             _mm_packus_epi16(_mm_and_si128(a0, lowBytes), _mm_and_si128(a1, lowBytes)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(y1 + x),
                             _mm_packus_epi16(_mm_and_si128(b0, lowBytes), _mm_and_si128(b1, lowBytes)));
            // pavgb is exactly (a + b + 1) >> 1.
            const __m128i c0 = _mm_srli_epi16(_mm_avg_epu8(a0, b0), 8);
            const __m128i c1 = _mm_srli_epi16(_mm_avg_epu8(a1, b1), 8);
            const __m128i uv = _mm_packus_epi16(c0, c1); // U V U V ...
            // Packing again parts the pairs, low bytes for U and high bytes for V. Eight bytes of
            // each result are samples and the rest zeros, hence the 8-byte stores below.
            const __m128i uOnly = _mm_packus_epi16(_mm_and_si128(uv, lowBytes), _mm_setzero_si128());
            const __m128i vOnly = _mm_packus_epi16(_mm_srli_epi16(uv, 8), _mm_setzero_si128());
            _mm_storel_epi64(reinterpret_cast<__m128i*>(uLine + x / 2), uOnly);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(vLine + x / 2), vOnly);
        }
        PairScalar(row0, row1, vectorWidth, width, y0, y1, uLine, vLine);
    }
}
