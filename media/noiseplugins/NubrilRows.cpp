/*
 * Filters the lines of the newest picture in place, in groups of 8 bytes, by moving the reference
 * toward the new picture according to a weight. MotionAndWeight derives that weight from the
 * group's difference, the motion shared by its neighbours and the weight history in the motion
 * memory. The smoothing kernels then pull the result toward an average of its surroundings. Groups
 * must run left to right and top to bottom, because shares and finished pixels feed the groups
 * that follow. The scalar and the SSE2 rows share MotionAndWeight and follow the same arithmetic,
 * so a change to one belongs in the other.
 */
#include "NubrilRows.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdlib>
#include <cstring>

namespace {

inline std::uint16_t SubSat(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::uint16_t>(a > b ? a - b : 0);
}

inline std::uint16_t MulHigh(std::uint32_t a, std::uint32_t b)
{
    // The product of two 16-bit values fits 32 bits, so a factor acts as a fraction of 65536: 100
    // × 32768 gives 50.
    return static_cast<std::uint16_t>((a * b) >> 16);
}

inline std::uint8_t Avg(int a, int b)
{
    // Rounds up like _mm_avg_epu8, which the vector rows use.
    return static_cast<std::uint8_t>((a + b + 1) >> 1);
}

// Cells may sit at any byte offset, so words are copied, not cast.
inline std::uint16_t GetWord(const std::uint8_t* cell, int word)
{
    std::uint16_t value;
    std::memcpy(&value, cell + 2 * word, 2);
    return value;
}

inline void SetWord(std::uint8_t* cell, int word, std::uint16_t value)
{
    std::memcpy(cell + 2 * word, &value, 2);
}

inline void AddWord0(std::uint8_t* cell, std::uint16_t add)
{
    // Saturates, since a wrapped sum would make strong motion look like none.
    const std::uint32_t sum = GetWord(cell, 0) + add;
    SetWord(cell, 0, static_cast<std::uint16_t>(sum > 0xFFFF ? 0xFFFF : sum));
}

// Steps 1 to 4 of a group, shared by both forms: the motion m (after the
// cap), sharing, histogram, and the new weight W; the cell is rewritten.
inline std::uint16_t MotionAndWeight(const NubrilRowsInput& in, const NubrilParameters& k, int r, int x,
                                     std::uint32_t sad, const std::uint8_t* c)
{
    // Picture line r uses memory row r + 1. With r from 1 to lines - 3, the rows above and below
    // exist, and the left neighbour of x = 0 is the end of the row before, still inside the block.
    // Word 0 of a cell collects motion, word 3 holds the weight history.
    std::uint8_t* own = in.motion + static_cast<std::ptrdiff_t>(r + 1) * in.pitch + x;
    std::uint32_t sum = sad + GetWord(own, 0);
    std::uint16_t m = static_cast<std::uint16_t>(sum > 0xFFFF ? 0xFFFF : sum);
    if (!(static_cast<std::int16_t>(m) < static_cast<std::int16_t>(k.cap)))
        m = k.cap;

    const std::uint16_t side = MulHigh(m, k.A2);
    const std::uint16_t vertical = MulHigh(m, k.A1);
    // The cells to the right and below are visited later in this picture and use their share at
    // once; those to the left and above are already done and keep theirs for the next picture.
    AddWord0(own + 8, side);
    AddWord0(own - 8, side);
    AddWord0(own - in.pitch, vertical);
    AddWord0(own + in.pitch, vertical);

    const bool inRange = c[0] >= 33 && c[0] <= 239 && c[1] >= 33 && c[1] <= 239 && c[2] >= 33 && c[2] <= 239 &&
                         c[3] >= 33 && c[3] <= 239;
    // Groups with a byte outside 33 to 239 go to the last bin, which the estimator's floor count
    // does not reach.
    ++in.histogram[inRange ? (m < 1023 ? m : 1023) : 1023];

    const std::uint16_t T = GetWord(own, 3);
    // A larger history T lowers both the excess motion f1 and the slope f2. With T = 0, m = 100, E
    // = 60 and G = 1047 the product is 40 × 1047 = 41880.
    const std::uint16_t f1 = SubSat(SubSat(m, k.E), MulHigh(k.K, T));
    const std::uint16_t f2 = SubSat(k.G, MulHigh(k.D, T));
    const std::uint16_t W =
        WeightFromProduct(static_cast<std::int32_t>(static_cast<std::int16_t>(f1)) * static_cast<std::int16_t>(f2));
    // Clears the collected motion now that it is used; T had to be read before word 3 is replaced.
    std::memset(own, 0, 6);
    SetWord(own, 3, MulHigh(W, W));
    return W;
}

} // namespace

void NubrilRowsScalar(const NubrilRowsInput& in, const NubrilParameters& k, bool smoothing)
{
    // The last group is left out because smoothing reads 8 bytes to its right: 1440 bytes make 179
    // groups.
    const int groups = in.lineLength / 8 - 1;
    for (int r = in.firstLine; r <= in.lines - 3; ++r) {
        std::uint8_t* line = in.newest + static_cast<std::ptrdiff_t>(r) * in.pitch;
        const std::uint8_t* refLine = in.reference + static_cast<std::ptrdiff_t>(r) * in.pitch;
        std::uint8_t previousFinal[8] = {};
        for (int g = 0; g < groups; ++g) {
            const int x = 8 * g;
            std::uint8_t* c = line + x;
            const std::uint8_t* b = refLine + x;
            std::uint32_t sad = 0;
            for (int i = 0; i < 8; ++i)
                sad += static_cast<std::uint32_t>(std::abs(c[i] - b[i]));
            // Has to run before c is overwritten, as it tests the bytes of the unfiltered picture.
            const std::uint16_t W = MotionAndWeight(in, k, r, x, sad, c);

            std::uint8_t O[8];
            for (int i = 0; i < 8; ++i) {
                const int d = c[i] - b[i];
                const int ad = std::abs(d);
                int t = (ad * W) >> 16;
                // Full weight would otherwise stop one short: 10 × 65535 >> 16 is 9.
                if (W == 0xFFFF && ad > t)
                    t = ad;
                // A difference always moves by at least one step, so even at weight 0 the output
                // cannot stay stuck on the reference: b 100 and c 104 give 101.
                if (d != 0 && t < 1)
                    t = 1;
                O[i] = static_cast<std::uint8_t>(d > 0 ? b[i] + t : d < 0 ? b[i] - t : b[i]);
            }
            if (!smoothing) {
                std::memcpy(c, O, 8);
                continue;
            }
            // The line above has already been filtered in this pass, except for the first line;
            // the line below and the group to the right have not.
            const std::uint8_t* above = c - in.pitch;
            const std::uint8_t* below = c + in.pitch;
            const std::uint8_t* right = c + 8;
            std::uint8_t S[8];
            for (int i = 0; i < 8; ++i) {
                const std::uint8_t Av = Avg(above[i] & 0xFE, below[i]) & 0xFE;
                // Both neighbours lie 4 bytes away, so luma meets luma, U meets U and V meets V.
                // The left one is taken after smoothing, the right one before any filtering.
                const std::uint8_t Ah = i < 4 ? Avg(previousFinal[4 + i] & 0xFE, O[4 + i]) : Avg(right[i - 4] & 0xFE, O[i - 4]);
                S[i] = Avg(Av, Ah);
            }
            std::uint32_t sadS = 0;
            for (int i = 0; i < 8; ++i)
                sadS += static_cast<std::uint32_t>(std::abs(S[i] - O[i]));
            const std::uint16_t WW = MulHigh(W, W);
            const std::uint16_t f1 = SubSat(SubSat(sadS > 0xFFFF ? 0xFFFF : sadS, k.E2), MulHigh(k.K2, WW));
            const std::uint16_t f2 = SubSat(k.G2, MulHigh(k.D2, WW));
            const std::uint16_t vs = WeightFromProduct(static_cast<std::int32_t>(static_cast<std::int16_t>(f1)) *
                                                       static_cast<std::int16_t>(f2));
            // The pull toward S is at most about 0.8 (52428 / 65536). It grows with WW, where the
            // blend with the reference did least, and shrinks as vs rises with the difference
            // between S and O, which spares detail.
            const std::uint16_t Ws = MulHigh(MulHigh(SubSat(65535, vs), WW), 52428);
            for (int i = 0; i < 8; ++i) {
                const int ts = (std::abs(S[i] - O[i]) * Ws) >> 16;
                c[i] = static_cast<std::uint8_t>(S[i] > O[i] ? O[i] + ts : O[i] - ts);
            }
            std::memcpy(previousFinal, c, 8);
        }
    }
}

namespace {

inline __m128i Load8(const std::uint8_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline __m128i AbsDiff(__m128i a, __m128i b)
{
    // One of the two saturating differences is 0, so the OR yields the other: 9 and 5 give 4 | 0.
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

// b moved toward c by floor(|c - b| × weight / 65536) per byte, at least
// one step when they differ, all the way when `all` lanes are set.
inline __m128i StepToward(__m128i from, __m128i to, __m128i weight, __m128i all, __m128i atLeastOne)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_unpacklo_epi8(AbsDiff(to, from), zero);
    __m128i t = _mm_mulhi_epu16(d, weight);
    // Signed maxima are enough here, because the widened differences are at most 255.
    t = _mm_max_epi16(t, _mm_and_si128(d, all));
    t = _mm_max_epi16(t, _mm_min_epi16(d, atLeastOne));
    const __m128i step = _mm_packus_epi16(t, zero);
    // SSE2 has no unsigned byte comparison, so to >= from is tested as max(to, from) == to.
    const __m128i up = _mm_cmpeq_epi8(_mm_max_epu8(to, from), to); // to >= from
    return _mm_or_si128(_mm_and_si128(up, _mm_adds_epu8(from, step)), _mm_andnot_si128(up, _mm_subs_epu8(from, step)));
}

// The vector form of NubrilRowsScalar. The template flags are settled at compile time, so the
// inner loop holds no test for smoothing or prefetching.
template <bool kSmoothing, bool kPrefetch>
void Rows(const NubrilRowsInput& in, const NubrilParameters& k)
{
    const int groups = in.lineLength / 8 - 1;
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBitClear = _mm_set1_epi8(static_cast<char>(0xFE));
    for (int r = in.firstLine; r <= in.lines - 3; ++r) {
        std::uint8_t* line = in.newest + static_cast<std::ptrdiff_t>(r) * in.pitch;
        const std::uint8_t* refLine = in.reference + static_cast<std::ptrdiff_t>(r) * in.pitch;
        if constexpr (kPrefetch) {
            // The next line of both pictures and of the motion memory.
            for (int x = 0; x < in.lineLength; x += 64) {
                _mm_prefetch(reinterpret_cast<const char*>(line + in.pitch + x), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(refLine + in.pitch + x), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(in.motion + static_cast<std::ptrdiff_t>(r + 2) * in.pitch + x),
                             _MM_HINT_T0);
            }
        }
        // Restarts at zero for each line, as in the scalar form, so no pixels carry over from the
        // end of the line before.
        __m128i previousFinal = zero;
        for (int g = 0; g < groups; ++g) {
            const int x = 8 * g;
            std::uint8_t* c = line + x;
            const __m128i cur = Load8(c);
            const __m128i ref = Load8(refLine + x);
            const std::uint32_t sad = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_sad_epu8(cur, ref)));
            const std::uint16_t W = MotionAndWeight(in, k, r, x, sad, c);

            const __m128i weight = _mm_set1_epi16(static_cast<short>(W));
            const __m128i all = W == 0xFFFF ? _mm_set1_epi16(-1) : zero;
            const __m128i O = StepToward(ref, cur, weight, all, _mm_set1_epi16(1));
            if constexpr (!kSmoothing) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(c), O);
                continue;
            } else {
                const __m128i above = Load8(c - in.pitch);
                const __m128i below = Load8(c + in.pitch);
                const __m128i right = Load8(c + 8);
                const __m128i Av = _mm_and_si128(_mm_avg_epu8(_mm_and_si128(above, lowBitClear), below), lowBitClear);
                // First pair: left's second pair with O's second; second pair: right's first with O's first.
                const __m128i leftPair = _mm_srli_epi64(_mm_and_si128(previousFinal, lowBitClear), 32);
                const __m128i rightPair = _mm_slli_epi64(_mm_and_si128(right, lowBitClear), 32);
                const __m128i neighbours = _mm_or_si128(leftPair, rightPair);
                // Swaps the two 4-byte halves of O, so each byte meets the one 4 bytes away in its
                // own group.
                const __m128i swapped = _mm_shufflelo_epi16(O, _MM_SHUFFLE(1, 0, 3, 2));
                const __m128i Ah = _mm_avg_epu8(neighbours, swapped);
                const __m128i S = _mm_avg_epu8(Av, Ah);
                const std::uint32_t sadS = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_sad_epu8(S, O)));
                const std::uint16_t WW = MulHigh(W, W);
                const std::uint16_t f1 = SubSat(SubSat(sadS, k.E2), MulHigh(k.K2, WW));
                const std::uint16_t f2 = SubSat(k.G2, MulHigh(k.D2, WW));
                const std::uint16_t vs = WeightFromProduct(static_cast<std::int32_t>(static_cast<std::int16_t>(f1)) *
                                                           static_cast<std::int16_t>(f2));
                const std::uint16_t Ws = MulHigh(MulHigh(SubSat(65535, vs), WW), 52428);
                // S > O: O + ts; S <= O: O - ts. StepToward steps up when S >= O, and ts is 0 when equal.
                const __m128i result = StepToward(O, S, _mm_set1_epi16(static_cast<short>(Ws)), zero, zero);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(c), result);
                previousFinal = result;
            }
        }
    }
}

} // namespace

// The prefetch variants only add cache hints and give the same picture as their plain
// counterparts.
void NubrilRows(const NubrilRowsInput& in, const NubrilParameters& k, NubrilKernel kernel)
{
    switch (kernel) {
    case NubrilKernel::Plain:
        Rows<false, false>(in, k);
        break;
    case NubrilKernel::PlainPrefetch:
        Rows<false, true>(in, k);
        break;
    case NubrilKernel::Smoothing:
        Rows<true, false>(in, k);
        break;
    case NubrilKernel::SmoothingPrefetch:
        Rows<true, true>(in, k);
        break;
    }
}
