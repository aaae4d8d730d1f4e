/*
 * Filters the newest YUY2 picture in place against an earlier one and learns the noise level as it
 * goes. Process fits the motion memory and histogram to the picture size, turns the estimates p
 * and q into kernel constants and runs the rows, which fill the histogram; Estimate then reads it
 * and updates the estimates for the next picture. The motion memory carries over between pictures,
 * while the histogram starts empty each time. p and q are kept per kernel, but R, m1, m2 and
 * lockFlag are shared by all four.
 */
#include "NubrilFilter.h"

#include "ReadoutFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A mark: one byte set to 255, when it lies inside the picture.
struct Marker
{
    std::uint8_t* picture;
    int pitch, lineLength, lines;

    void Mark(long long line, long long byte) const
    {
        if (line < 0 || line >= lines || byte < 0 || byte >= lineLength)
            return;
        picture[line * pitch + byte] = 255;
    }
};

std::uint32_t Median(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

} // namespace

void NubrilFilter::AlignedFree::operator()(void* p) const
{
    std::free(p);
}

NubrilKernel NubrilFilter::ChosenKernel() const
{
    const bool smoothing = settings.smoothingEnable == 1;
    const bool prefetch = settings.fastMemoryAccess == 1;
    if (smoothing)
        return prefetch ? NubrilKernel::SmoothingPrefetch : NubrilKernel::Smoothing;
    return prefetch ? NubrilKernel::PlainPrefetch : NubrilKernel::Plain;
}

int NubrilFilter::Process(FilterFrameInfo* frame)
{
    return Process(frame, ChosenKernel());
}

void NubrilFilter::FreeBlocks()
{
    m_motion.reset();
    m_histogram.reset();
}

bool NubrilFilter::MakeBlocks(int pitch, int lines)
{
    if (pitch != m_pitch || lines != m_lines) {
        FreeBlocks();
        m_pitch = pitch;
        m_lines = lines;
    }
    if (!m_motion) {
        // aligned_alloc wants a multiple of the alignment: pitch 1440 with 480 lines gives 691200
        // + 31, rounded down to 691216.
        const size_t bytes = (static_cast<size_t>(pitch) * lines + 16 + 15) & ~size_t(15);
        m_motion.reset(static_cast<std::uint8_t*>(std::aligned_alloc(16, bytes)));
        if (!m_motion)
            return false;
        std::memset(m_motion.get(), 0, bytes);
    }
    if (!m_histogram) {
        m_histogram.reset(static_cast<std::uint32_t*>(std::aligned_alloc(16, kHistogramBins * sizeof(std::uint32_t))));
        if (!m_histogram)
            return false;
    }
    std::memset(m_histogram.get(), 0, kHistogramBins * sizeof(std::uint32_t));
    return true;
}

int NubrilFilter::Process(FilterFrameInfo* frame, NubrilKernel kernel)
{
    if (!frame || !frame->newest)
        return kFilterProcDone;
    FilterPicture* newest = frame->newest;
    // Fields alternate between two sets of lines, so a field is compared with the one two back.
    FilterPicture* reference = (newest->flags & 3) ? frame->beforePrevious : frame->previous;
    if (!reference || !newest->data || !reference->data)
        return kFilterProcDone;
    const int pitch = frame->pitch, lines = frame->lines, lineLength = frame->lineLength;
    // Groups of 8 bytes with a neighbour on each side, and lines no longer than the pitch.
    if (lines < 3 || lineLength < 16 || pitch < lineLength || lines > 65536 || pitch > (1 << 20))
        return kFilterProcDone;
    if (!MakeBlocks(pitch, lines))
        return kFilterProcDone;
    std::uint8_t* picture = newest->data;
    std::uint8_t* motion = m_motion.get();

    // Lock dot at line 16, pixel 32, only when the user asked for it and the
    // picture reaches it: a locked estimate is the normal state, so without the
    // setting every picture would carry the mark.
    const std::ptrdiff_t lockAt = static_cast<std::ptrdiff_t>(16) * pitch + 64;
    if (settings.lockDot == 1 && lines > 16 && lineLength >= 64 + 4) {
        if (lockFlag) {
            // Little-endian bytes FF 4F 00 00: luma 255, U 79, luma 0, V 0. lockFlag still holds
            // the result of an earlier picture, as Estimate runs last.
            const std::uint32_t dot = 0x00004FFF;
            std::memcpy(picture + lockAt, &dot, 4);
        }
        std::memset(motion + lockAt, 0, 4);
    }

    const int index = static_cast<int>(kernel);
    const bool smoothing = IsSmoothing(kernel);
    const NubrilParameters k =
        NubrilParameters::Compute(p[index], q[index], settings.stability, settings.noiseReduction,
                                  settings.motionMemory, settings.smoothingPercent, smoothing);
    const Marker marker{picture, pitch, lineLength, lines};
    if (settings.pinkDots) {
        const double at = 0.25 * (q[index] - k.spread);
        if (at < lines - 20 && at > -20)
            marker.Mark(20 + static_cast<long long>(at), 424);
    }
    if (settings.readout)
        DrawReadout(picture, *frame, q[index]);

    // The row of the last processed line starts from the peak estimate.
    std::uint8_t* lastRow = motion + static_cast<std::ptrdiff_t>(lines - 2) * pitch;
    // The last filtered line, lines - 3, uses this row, which gets no shares from below. Each
    // 8-byte cell takes qRounded twice: for q = 100 its word 0 reads 100 and its word 3, the
    // weight history, reads 0.
    for (int i = 0; i < lineLength / 4; ++i)
        std::memcpy(lastRow + 4 * i, &k.qRounded, 4);

    const NubrilRowsInput rows{picture, reference->data, motion, m_histogram.get(), pitch, lineLength,
                               std::max(1, frame->topLine / 2), lines};
    if (scalarRows)
        NubrilRowsScalar(rows, k, smoothing);
    else
        NubrilRows(rows, k, kernel);
    Estimate(*frame, index, k, picture);
    return kFilterProcDone;
}

// Finds the floor bin e and the peak bin f in the histogram the rows have just filled, and blends
// them into p and q as weighted means: r0 weighs the old estimates, g this picture.
void NubrilFilter::Estimate(const FilterFrameInfo& frame, int kernel, const NubrilParameters& k,
                            std::uint8_t* picture)
{
    std::uint32_t* h = m_histogram.get();
    const int M = settings.motionMemory;
    double& pk = p[kernel];
    double& qk = q[kernel];
    double r0 = R;
    // With r0 back at 0.001 and g at its largest, 0.008, a clear first peak moves q 8/9 of the
    // way.
    if (frame.newest->restart != 0) {
        r0 = 0.001;
        m1 = 100;
        m2 = 10000;
        pk = 75;
        qk = 100;
    }
    // Works in place, so h[i - 1] is already smoothed; a lone spike such as 0, 9, 0 becomes 0.
    for (int i = 1; i <= 1022; ++i)
        h[i] = Median(h[i - 1], h[i], h[i + 1]);

    const long long capShare = (static_cast<long long>(M) + 1) * k.cap / 100;
    const long long limit = std::min<long long>(1007, capShare);
    // The floor is the first bin holding 6 or more groups once the running count exceeds the line
    // length in bytes.
    long long e = -1;
    unsigned long long running = 0;
    for (long long i = 0; i <= limit; ++i) {
        running += h[i];
        if (h[i] >= 6 && running > static_cast<unsigned long long>(std::max(0, frame.lineLength))) {
            e = i;
            break;
        }
    }
    long long searchFrom = e;
    if (e < 0) {
        e = 0;
        searchFrom = limit < 0 ? 0 : limit + 1;
    }
    // The test reads h[i + 16]: the search ends at the last bin that has one.
    long long peak = -1;
    for (long long i = searchFrom; i <= 1007; ++i) {
        if (h[i] >= 5 && h[i + 1] < h[i] && h[i + 4] <= h[i + 1] && h[i + 16] <= h[i + 4]) {
            peak = i;
            break;
        }
    }
    double g = 0, f = 0, c1 = 0;
    if (peak >= 0) {
        const double i = static_cast<double>(peak);
        f = i;
        // Running mean and mean square of the peak bin. Their relative variance shrinks while the
        // peak stays put, which raises c1 and so g.
        m1 = 0.8 * m1 + 0.19999999999999996 * i;
        m2 = 0.19999999999999996 * i * i + 0.8 * m2;
        const double var = m2 - m1 * m1;
        if (m2 < 0.999)
            m2 = 0.999;
        const double rel = std::max(var / m2, 0.000001);
        long long n = ((static_cast<long long>(frame.bottomLine) - frame.topLine) / 2 + 2) * frame.width;
        if (n < 1)
            n = 1; // a frame record without a picture area: no division by zero
        c1 = std::min(0.999999, 8 / (std::sqrt(rel) * std::sqrt(static_cast<double>(n))));
        // X is at most 1, and its fourth power makes weak peaks count for little: 0.5 gives g =
        // 0.0005, 1 gives 0.008.
        const double X = std::min(1.0, 50 * c1 * std::sqrt(i) * h[peak] / static_cast<double>(n));
        g = 0.008 * X * X * X * X;
        if (peak >= capShare)
            g = 0.2 * g;
    }
    const double hsum = r0 + g;
    if (!(hsum > 0) || !std::isfinite(hsum))
        return; // a weight that ran down to nothing: keep the estimates
    // Without a peak g is 0, so p, q and R keep their values, and a q above 1 makes w negative and
    // clears the lock.
    pk = (g * static_cast<double>(e) + r0 * pk) / hsum;
    qk = (g * f + r0 * qk) / hsum;
    // w tells how close the peak lies to the new q: q 100 with f 95 gives 1 - 25/100 = 0.75 and a
    // lock, f 110 gives 0 and none.
    double w = qk > 0 ? 1 - (qk - f) * (qk - f) / qk : -1;
    if (w < 0) {
        w = 0;
        lockFlag = 0;
    } else {
        lockFlag = w > 0.001;
    }
    // Comes after lockFlag is set, so it affects R alone. With w = 1 R stays r0; with w = 0 it is
    // the mean of r0 and 125 × g, weighted by r0 and g: r0 0.001 and g 0.008 give 0.889.
    if (r0 > 125 * g)
        w = 0;
    R = r0 * (w + (1 - w) * r0 / hsum) + (1 - w) * 125 * g * g / hsum;

    if (!settings.pinkDots)
        return;
    const int lines = frame.lines, width = frame.width;
    const Marker marker{picture, frame.pitch, frame.lineLength, lines};
    // Plots the smoothed counts sideways, one line for four bins. Halving and doubling gives an
    // even byte, which is luma: a count of 7 lands on byte 6.
    for (int j = 0; 20 + j < lines && 4 * j < kHistogramBins; ++j) {
        long long byte = 2 * static_cast<long long>(h[4 * j] / 2);
        if (byte >= 2LL * width - 20)
            byte = 2LL * width - 20;
        marker.Mark(20 + j, byte);
        if (j % 10 == 0)
            marker.Mark(20 + j, 100);
    }
    marker.Mark(20 + e / 4, 300);
    if (peak >= 0)
        marker.Mark(20 + peak / 4, 200);
    marker.Mark(15, 2 * static_cast<long long>(width * c1));
    if (0.25 * pk < lines - 20 && 0.25 * pk > -20)
        marker.Mark(20 + static_cast<long long>(0.25 * pk), 400);
    if (0.25 * qk < lines - 20 && 0.25 * qk > -20)
        marker.Mark(20 + static_cast<long long>(0.25 * qk), 500);
    const double rMark = width * R;
    if (std::isfinite(rMark) && std::fabs(rMark) < 1e9)
        marker.Mark(10, 2 * static_cast<long long>(rMark));
    const long long capLine = capShare / 4; // ((M + 1) × cap) / 400
    if (capLine < lines - 20)
        marker.Mark(20 + capLine, 600);
}

void NubrilFilter::DrawReadout(std::uint8_t* picture, const FilterFrameInfo& frame, double q) const
{
    // Wide enough for any double "%6.3f" prints.
    char text[400];
    std::snprintf(text, sizeof text, "%6.3f", 0.00325 * (100 - settings.motionMemory) * q);
    const int pitch = frame.pitch, lines = frame.lines, lineLength = frame.lineLength;
    for (int cell = 0; text[cell]; ++cell) {
        const unsigned char ch = static_cast<unsigned char>(text[cell]);
        const std::uint16_t* glyph = kReadoutFont[(ch >= 32 && ch <= 126 ? ch : '?') - 32];
        for (int column = 0; column < 10; ++column) {
            const long long pixel = 10 + 10LL * cell + column;
            // Two pixels share four bytes, Y U Y V: pixel 13 has its pair at 24, its luma at 26
            // and its chroma at 25 and 27.
            const long long pair = pixel / 2 * 4;
            if (pair + 4 > lineLength)
                return; // the rest of the text lies right of the picture
            for (int row = 0; row < 20; ++row) {
                const int line = 20 + row;
                if (line >= lines)
                    break;
                std::uint8_t* at = picture + static_cast<std::ptrdiff_t>(line) * pitch;
                std::uint8_t& luma = at[2 * pixel];
                if (glyph[row] & (1u << (15 - column))) {
                    luma = 250;
                    at[pair + 1] = 128;
                    at[pair + 3] = 128;
                } else {
                    // Two background columns of one pair each pull the shared chroma halfway to
                    // the neutral 128, so U 200 goes to 164 and then 146.
                    luma = static_cast<std::uint8_t>(3 * luma / 4);
                    at[pair + 1] = static_cast<std::uint8_t>((at[pair + 1] + 128) >> 1);
                    at[pair + 3] = static_cast<std::uint8_t>((at[pair + 3] + 128) >> 1);
                }
            }
        }
    }
}
