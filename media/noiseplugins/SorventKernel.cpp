/*
 * Blends the newest picture in place with its reference, three lines by 16 bytes at a time. In
 * such a block the six absolute differences at byte columns k and k + 8 give one sum, the sum
 * gives a 16-bit weight, and the weight sets how far those six bytes move from the reference back
 * toward their new values. FilterScalar does this in plain integers, Filter with SSE2, and both
 * must give equal bytes.
 */
#include "SorventKernel.h"

#include <emmintrin.h>

#include <cstdlib>
#include <initializer_list>

namespace sorvent {

namespace {

// 52 × 1248 = 64896 still fits 16 bits while 53 × 1248 = 66144 would not, so sums from 53 to 63
// take 0xFFFE. The higher limit is tested first because a sum above 63 passes both tests.
int Weight(int sum)
{
    if (sum > kFullStep)
        return 0xFFFF;
    if (sum > kScaledStep)
        return 0xFFFE;
    return sum * kWeightFactor;
}

} // namespace

void FilterScalar(std::uint8_t* newest, const std::uint8_t* reference, int lineLength, int lines)
{
    // A tail shorter than 16 bytes stays unchanged: of 40 bytes a line, two blocks are filtered
    // and the last 8 bytes are left.
    const int blocks = lineLength / 16;
    for (int band = 0; band < BandCount(lines); ++band) {
        const std::ptrdiff_t top = static_cast<std::ptrdiff_t>(band) * 3 * lineLength;
        for (int block = 0; block < blocks; ++block) {
            int weight[8];
            for (int k = 0; k < 8; ++k) {
                int sum = 0;
                for (int line = 0; line < 3; ++line) {
                    for (int offset : {k, k + 8}) {
                        const std::ptrdiff_t at = top + line * lineLength + block * 16 + offset;
                        sum += std::abs(newest[at] - reference[at]);
                    }
                }
                weight[k] = Weight(sum > 255 ? 255 : sum);
            }
            for (int line = 0; line < 3; ++line) {
                for (int offset = 0; offset < 16; ++offset) {
                    const std::ptrdiff_t at = top + line * lineLength + block * 16 + offset;
                    const int c = newest[at], p = reference[at];
                    // Six differences of 4 give the sum 24 and the weight 29952, so t = 4 × 29952
                    // >> 16 = 1: reference 100 and newest 104 become 101.
                    const int t = (std::abs(c - p) * weight[offset % 8]) >> 16;
                    newest[at] = static_cast<std::uint8_t>(c >= p ? p + t : p - t);
                }
            }
        }
    }
}

namespace {

inline __m128i AbsDiff(__m128i a, __m128i b)
{
    // One of the two saturating differences is zero, so the OR is the absolute difference.
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

// One line of a block: p ± floor(|c - p| × W / 65536) toward c.
inline __m128i Blend(__m128i c, __m128i p, __m128i weight)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = AbsDiff(c, p);
    // The high half of the 16-bit product is the scalar form's >> 16. Both halves use the same
    // weights, since bytes k and k + 8 share one.
    const __m128i tLow = _mm_mulhi_epu16(_mm_unpacklo_epi8(d, zero), weight);
    const __m128i tHigh = _mm_mulhi_epu16(_mm_unpackhi_epi8(d, zero), weight);
    const __m128i t = _mm_packus_epi16(tLow, tHigh);
    const __m128i cAbove = _mm_cmpeq_epi8(_mm_max_epu8(c, p), c); // c >= p
    return _mm_or_si128(_mm_and_si128(cAbove, _mm_adds_epu8(p, t)), _mm_andnot_si128(cAbove, _mm_subs_epu8(p, t)));
}

} // namespace

void Filter(std::uint8_t* newest, const std::uint8_t* reference, int lineLength, int lines)
{
    const int blocks = lineLength / 16;
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(kWeightFactor);
    const __m128i scaledLimit = _mm_set1_epi16(kScaledStep);
    const __m128i fullLimit = _mm_set1_epi16(kFullStep);
    const __m128i nearlyFull = _mm_set1_epi16(static_cast<short>(0xFFFE));
    for (int band = 0; band < BandCount(lines); ++band) {
        std::uint8_t* n0 = newest + static_cast<std::ptrdiff_t>(band) * 3 * lineLength;
        const std::uint8_t* p0 = reference + static_cast<std::ptrdiff_t>(band) * 3 * lineLength;
        for (int block = 0; block < blocks; ++block) {
            __m128i c[3], p[3];
            __m128i sum = zero;
            for (int line = 0; line < 3; ++line) {
                c[line] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n0 + line * lineLength + block * 16));
                p[line] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + line * lineLength + block * 16));
                sum = _mm_adds_epu8(sum, AbsDiff(c[line], p[line]));
            }
            // Lane k gathers bytes k and k + 8; saturating adds of non-negative terms give min(255, total).
            sum = _mm_adds_epu8(sum, _mm_srli_si128(sum, 8));
            const __m128i s = _mm_unpacklo_epi8(sum, zero);
            // Lanes above 52 may wrap here, but the masks below replace them. Sums are at most
            // 255, so the signed compares hold.
            __m128i weight = _mm_mullo_epi16(s, factor);
            const __m128i overScaled = _mm_cmpgt_epi16(s, scaledLimit);
            weight = _mm_or_si128(_mm_andnot_si128(overScaled, weight), _mm_and_si128(overScaled, nearlyFull));
            weight = _mm_or_si128(weight, _mm_cmpgt_epi16(s, fullLimit)); // all ones: 0xFFFF
            for (int line = 0; line < 3; ++line)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(n0 + line * lineLength + block * 16),
                                 Blend(c[line], p[line], weight));
        }
    }
}

} // namespace sorvent
