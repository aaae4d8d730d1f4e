#include "TightSmoothness.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace {

SmoothSample SamplePlain(const std::uint8_t* pixels, std::size_t pitch, int w, int h, int first)
{
    SmoothSample sample;
    // One counter set per component keeps the counting free of store chains.
    std::uint64_t counts[3][9] = {};
    TightSmoothness::SampleRuns(w, h, [&](int row, int column) {
        const std::uint8_t* a = pixels + row * pitch + static_cast<std::size_t>(column) * 4 + first;
        for (int step = 0; step < 7; ++step, a += 4) {
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a[c] - a[c + 4]);
                sample.squares += static_cast<std::uint64_t>(d * d);
                ++counts[c][std::min(d, 8)];
            }
        }
        sample.pairs += 7;
    });
    for (int d = 0; d < 8; ++d)
        sample.small[d] = counts[0][d] + counts[1][d] + counts[2][d];
    return sample;
}

#if defined(__SSE2__)
// A run is 8 pixels, 32 bytes: its 7 pairs are the first 16 bytes against the
// 16 one pixel on (pairs 0-3) and bytes 12-27 against 16-31 (pairs 3-6, the
// first of them already counted). Lanes outside the components are set alike
// on both sides, so they count as differences of 0: kIgnoredLanes per run.
constexpr int kIgnoredLanes = 4 + 7;
// Byte counters hold 255 and each run adds at most 2 to a lane.
constexpr int kBatchRuns = 127;

struct SseTotals {
    std::uint64_t counts[8] = {};
    std::uint64_t squares = 0;
};

std::uint64_t SumBytes(__m128i v)
{
    alignas(16) std::uint64_t sums[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_sad_epu8(v, _mm_setzero_si128()));
    return sums[0] + sums[1];
}

// The counters live in registers for a batch of runs; written out once per batch.
void SampleBatch(const std::uint8_t* const* runs, int n, __m128i ignore0, __m128i ignore1, SseTotals& totals)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i c0 = zero, c1 = zero, c2 = zero, c3 = zero, c4 = zero, c5 = zero, c6 = zero, c7 = zero;
    __m128i squares = zero;
    auto add = [&](const std::uint8_t* a, const std::uint8_t* b, __m128i ignore) {
        const __m128i x = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), ignore);
        const __m128i y = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), ignore);
        const __m128i d = _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
        c0 = _mm_sub_epi8(c0, _mm_cmpeq_epi8(d, zero));
        c1 = _mm_sub_epi8(c1, _mm_cmpeq_epi8(d, _mm_set1_epi8(1)));
        c2 = _mm_sub_epi8(c2, _mm_cmpeq_epi8(d, _mm_set1_epi8(2)));
        c3 = _mm_sub_epi8(c3, _mm_cmpeq_epi8(d, _mm_set1_epi8(3)));
        c4 = _mm_sub_epi8(c4, _mm_cmpeq_epi8(d, _mm_set1_epi8(4)));
        c5 = _mm_sub_epi8(c5, _mm_cmpeq_epi8(d, _mm_set1_epi8(5)));
        c6 = _mm_sub_epi8(c6, _mm_cmpeq_epi8(d, _mm_set1_epi8(6)));
        c7 = _mm_sub_epi8(c7, _mm_cmpeq_epi8(d, _mm_set1_epi8(7)));
        const __m128i low = _mm_unpacklo_epi8(d, zero);
        const __m128i high = _mm_unpackhi_epi8(d, zero);
        // At most 4 x 2 x 255^2 per lane and run: a batch stays far below 2^32.
        squares = _mm_add_epi32(squares, _mm_add_epi32(_mm_madd_epi16(low, low), _mm_madd_epi16(high, high)));
    };
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* a = runs[i];
        add(a, a + 4, ignore0);
        add(a + 12, a + 16, ignore1);
    }
    const __m128i counts[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    for (int k = 0; k < 8; ++k)
        totals.counts[k] += SumBytes(counts[k]);
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), squares);
    totals.squares += std::uint64_t {lanes[0]} + lanes[1] + lanes[2] + lanes[3];
}

SmoothSample SampleSse2(const std::uint8_t* pixels, std::size_t pitch, int w, int h, int first)
{
    alignas(16) std::uint8_t lanes[2][16];
    for (int i = 0; i < 16; ++i) {
        const bool component = i % 4 >= first && i % 4 < first + 3;
        lanes[0][i] = component ? 0 : 0xFF;
        lanes[1][i] = component && i >= 4 ? 0 : 0xFF;
    }
    const __m128i ignore0 = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[0]));
    const __m128i ignore1 = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[1]));
    SseTotals totals;
    const std::uint8_t* batch[kBatchRuns];
    int n = 0;
    std::uint64_t runs = 0;
    TightSmoothness::SampleRuns(w, h, [&](int row, int column) {
        const std::uint8_t* run = pixels + row * pitch + static_cast<std::size_t>(column) * 4;
        // Runs lie a row apart, too far for the hardware to guess; asked for
        // now, a batch's lines arrive together before it is counted.
        _mm_prefetch(reinterpret_cast<const char*>(run), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(run + 31), _MM_HINT_T0);
        batch[n++] = run;
        if (n == kBatchRuns) {
            SampleBatch(batch, n, ignore0, ignore1, totals);
            n = 0;
        }
        ++runs;
    });
    SampleBatch(batch, n, ignore0, ignore1, totals);
    SmoothSample sample;
    sample.pairs = runs * 7;
    std::copy(totals.counts, totals.counts + 8, sample.small);
    sample.small[0] -= runs * kIgnoredLanes;
    sample.squares = totals.squares;
    return sample;
}
#endif

} // namespace

SmoothSample TightSmoothness::SamplePacked(const std::uint8_t* pixels, std::size_t pitch, int w, int h, int first,
                                           Way way)
{
#if defined(__SSE2__)
    if (way == Way::Sse2)
        return SampleSse2(pixels, pitch, w, h, first);
#endif
    (void)way;
    return SamplePlain(pixels, pitch, w, h, first);
}

TightSmoothness::Way TightSmoothness::Fastest()
{
#if defined(__SSE2__)
    return Way::Sse2;
#else
    return Way::Plain;
#endif
}

bool TightSmoothness::Has(Way way)
{
#if defined(__SSE2__)
    return true;
#else
    return way == Way::Plain;
#endif
}
