#include "TightSmoothness.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <immintrin.h>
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
// The vector ways read a run as its 32 bytes. Bytes outside the components are
// set alike on both sides of every pair, so each run has kIgnoredLanes
// differences of 0 that are taken off at the end. Byte counters hold 255, so
// the counters live in registers for a batch of runs and are summed after it.
constexpr int kIgnoredLanes = 32 - 7 * 3;
constexpr int kLargestBatch = 255;

struct Totals {
    std::uint64_t counts[8] = {};
    std::uint64_t squares = 0;
};

// 0xFF on the bytes outside the components of the pixels of a 32-byte run.
struct IgnoredBytes {
    alignas(32) std::uint8_t bytes[32];
    explicit IgnoredBytes(int first)
    {
        for (int i = 0; i < 32; ++i)
            bytes[i] = i % 4 >= first && i % 4 < first + 3 ? 0 : 0xFF;
    }
};

using BatchFunction = void (*)(const std::uint8_t* const* runs, int n, const IgnoredBytes& ignored, Totals& totals);

SmoothSample SampleInBatches(const std::uint8_t* pixels, std::size_t pitch, int w, int h, int first, int batchRuns,
                             BatchFunction count)
{
    const IgnoredBytes ignored(first);
    Totals totals;
    const std::uint8_t* batch[kLargestBatch];
    int n = 0;
    std::uint64_t runs = 0;
    TightSmoothness::SampleRunsByRow(w, h, [&](int row, int column) {
        const std::uint8_t* run = pixels + row * pitch + static_cast<std::size_t>(column) * 4;
        // Asked for now, a batch's lines arrive together before it is counted.
        _mm_prefetch(reinterpret_cast<const char*>(run), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(run + 31), _MM_HINT_T0);
        batch[n++] = run;
        if (n == batchRuns) {
            count(batch, n, ignored, totals);
            n = 0;
        }
        ++runs;
    });
    count(batch, n, ignored, totals);
    SmoothSample sample;
    sample.pairs = runs * 7;
    std::copy(totals.counts, totals.counts + 8, sample.small);
    sample.small[0] -= runs * kIgnoredLanes;
    sample.squares = totals.squares;
    return sample;
}

std::uint64_t SumBytes(__m128i v)
{
    alignas(16) std::uint64_t sums[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_sad_epu8(v, _mm_setzero_si128()));
    return sums[0] + sums[1];
}

// Two halves per run: the first 16 bytes against the 16 one pixel on (pairs
// 0-3), bytes 12-27 against 16-31 (pairs 3-6, the first of them already
// counted, so ignored there). Each run adds at most 2 to a byte counter.
void CountSse2(const std::uint8_t* const* runs, int n, const IgnoredBytes& ignored, Totals& totals)
{
    const __m128i ignore0 = _mm_load_si128(reinterpret_cast<const __m128i*>(ignored.bytes));
    const __m128i ignore1
        = _mm_or_si128(ignore0, _mm_setr_epi32(-1, 0, 0, 0));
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

#if defined(__GNUC__)
#define TESSALY_HAS_AVX2_WAY 1
// One 32-byte run against itself moved on by a pixel (the last pixel meets
// itself: 4 more differences of 0). Each run adds at most 1 to a byte counter.
__attribute__((target("avx2"))) void CountAvx2(const std::uint8_t* const* runs, int n, const IgnoredBytes& ignored,
                                               Totals& totals)
{
    const __m256i ignore = _mm256_load_si256(reinterpret_cast<const __m256i*>(ignored.bytes));
    const __m256i next = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7);
    const __m256i zero = _mm256_setzero_si256();
    __m256i c0 = zero, c1 = zero, c2 = zero, c3 = zero, c4 = zero, c5 = zero, c6 = zero, c7 = zero;
    __m256i squares = zero;
    for (int i = 0; i < n; ++i) {
        const __m256i x = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(runs[i])), ignore);
        const __m256i y = _mm256_permutevar8x32_epi32(x, next);
        const __m256i d = _mm256_or_si256(_mm256_subs_epu8(x, y), _mm256_subs_epu8(y, x));
        c0 = _mm256_sub_epi8(c0, _mm256_cmpeq_epi8(d, zero));
        c1 = _mm256_sub_epi8(c1, _mm256_cmpeq_epi8(d, _mm256_set1_epi8(1)));
        c2 = _mm256_sub_epi8(c2, _mm256_cmpeq_epi8(d, _mm256_set1_epi8(2)));
        c3 = _mm256_sub_epi8(c3, _mm256_cmpeq_epi8(d, _mm256_set1_epi8(3)));
        c4 = _mm256_sub_epi8(c4, _mm256_cmpeq_epi8(d, _mm256_set1_epi8(4)));
        c5 = _mm256_sub_epi8(c5, _mm256_cmpeq_epi8(d, _mm256_set1_epi8(5)));
        c6 = _mm256_sub_epi8(c6, _mm256_cmpeq_epi8(d, _mm256_set1_epi8(6)));
        c7 = _mm256_sub_epi8(c7, _mm256_cmpeq_epi8(d, _mm256_set1_epi8(7)));
        const __m256i low = _mm256_unpacklo_epi8(d, zero);
        const __m256i high = _mm256_unpackhi_epi8(d, zero);
        // At most 2 x 2 x 255^2 per lane and run: a batch stays far below 2^32.
        squares
            = _mm256_add_epi32(squares, _mm256_add_epi32(_mm256_madd_epi16(low, low), _mm256_madd_epi16(high, high)));
    }
    const __m256i counts[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    for (int k = 0; k < 8; ++k) {
        alignas(32) std::uint64_t sums[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums), _mm256_sad_epu8(counts[k], zero));
        totals.counts[k] += sums[0] + sums[1] + sums[2] + sums[3];
    }
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), squares);
    for (std::uint32_t lane : lanes)
        totals.squares += lane;
}

bool CpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
#endif

} // namespace

SmoothSample TightSmoothness::SamplePacked(const std::uint8_t* pixels, std::size_t pitch, int w, int h, int first,
                                           Way way)
{
#if defined(TESSALY_HAS_AVX2_WAY)
    if (way == Way::Avx2 && CpuHasAvx2())
        return SampleInBatches(pixels, pitch, w, h, first, kLargestBatch, CountAvx2);
#endif
#if defined(__SSE2__)
    if (way == Way::Sse2 || way == Way::Avx2)
        return SampleInBatches(pixels, pitch, w, h, first, kLargestBatch / 2, CountSse2);
#endif
    return SamplePlain(pixels, pitch, w, h, first);
}

TightSmoothness::Way TightSmoothness::Fastest()
{
    if (Has(Way::Avx2))
        return Way::Avx2;
    return Has(Way::Sse2) ? Way::Sse2 : Way::Plain;
}

bool TightSmoothness::Has(Way way)
{
    switch (way) {
#if defined(TESSALY_HAS_AVX2_WAY)
    case Way::Avx2: return CpuHasAvx2();
#endif
#if defined(__SSE2__)
    case Way::Sse2: return true;
#endif
    case Way::Plain: return true;
    default: return false;
    }
}
