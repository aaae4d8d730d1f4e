/*
 * Sends parts of a test screen through a real Tight encoder, decodes each result and compares the
 * decoded picture with values computed here from the source pixels. Setup comes first and its
 * success is kept in a flag; then a send clears the last results, puts one rectangle and drains
 * the queue into the decoder. The comparisons read the encoder's output format, the local screen
 * and the decoder's picture, so they make sense only after a successful send of that area. The
 * format tables supply the pairs to run.
 */
#include "RoundTrip.h"

#include "PixelBytes.h"

#include <cstdlib>

// The colourmap8 entry has no maxima or shifts of its own, so decoding and comparing must use the
// encoder's OutputFormat, not the format requested here.
const NamedFormat kRemoteFormats[] = {
    {"bgr233", {8, 8, 0, 1, 7, 7, 3, 0, 3, 6, {0, 0, 0}}},
    {"colourmap8", {8, 8, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}}},
    {"rgb565le", {16, 16, 0, 1, 31, 63, 31, 11, 5, 0, {0, 0, 0}}},
    {"bgr565be", {16, 16, 1, 1, 31, 63, 31, 0, 5, 11, {0, 0, 0}}},
    {"rgb555be", {16, 15, 1, 1, 31, 31, 31, 10, 5, 0, {0, 0, 0}}},
    {"rgb888le", {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}}},
    {"bgr888le", {32, 24, 0, 1, 255, 255, 255, 0, 8, 16, {0, 0, 0}}},
    {"rgb888be", {32, 24, 1, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}}},
    {"rgb101010le", {32, 30, 0, 1, 1023, 1023, 1023, 20, 10, 0, {0, 0, 0}}},
    {"rgb101010be", {32, 30, 1, 1, 1023, 1023, 1023, 20, 10, 0, {0, 0, 0}}},
};
const int kRemoteFormatCount = sizeof kRemoteFormats / sizeof kRemoteFormats[0];

const NamedFormat kLocalFormats[] = {
    {"local888", {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}}},
    {"local565", {16, 16, 0, 1, 31, 63, 31, 11, 5, 0, {0, 0, 0}}},
    {"local332", {8, 8, 0, 1, 7, 7, 3, 5, 2, 0, {0, 0, 0}}},
};
const int kLocalFormatCount = sizeof kLocalFormats / sizeof kLocalFormats[0];

// Reads the way from the wire bytes alone: four big-endian bytes of encoding, then for Tight (7)
// the upper half of the control byte. For example 00 00 00 07 80 is a Fill. Results too short to
// tell, and cursor encodings, count as Other.
Way WayOf(const EncodedResult& result)
{
    const auto& b = result.bytes;
    if (b.size() < 4)
        return Way::Other;
    // The first byte is widened before the shift, because a byte of 0x80 or more shifted by 24
    // doesn't fit in an int.
    const std::uint32_t encoding = (std::uint32_t {b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    if (encoding == 0)
        return Way::Raw;
    if (encoding == 1)
        return Way::CopyRect;
    if (encoding != 7 || b.size() < 5)
        return Way::Other;
    switch (b[4] >> 4) {
    case 0x8: return Way::Fill;
    case 0x9: return Way::Jpeg;
    case 0x0: return Way::FullColour;
    case 0x5: return Way::Mono;
    case 0x6: return Way::Indexed;
    case 0x7: return Way::Gradient;
    default: return Way::Other;
    }
}

const char* WayName(Way way)
{
    // Indexed by the enum's value, so the names must stay in the order of Way's enumerators.
    static const char* const kNames[] = {"Raw", "CopyRect", "Fill", "Mono", "Indexed", "FullColour", "Gradient",
                                         "Jpeg", "Other"};
    return kNames[static_cast<int>(way)];
}

RoundTrip::RoundTrip(const PixelFormat& local, const PixelFormat& remote, int width, int height,
                     std::unique_ptr<CTightEncoder> encoder)
    : m_local(local)
    , m_nWidth(width)
    , m_nHeight(height)
    , m_encoder(encoder ? std::move(encoder) : std::make_unique<CTightEncoder>())
    , m_screen(static_cast<std::size_t>(width) * height * (local.bitsPerPixel / 8), 0)
{
    // The && chain stops at the first failure, and the order matters: the decoder takes the
    // encoder's output format, which is settled only once both formats are set.
    m_bSetupOk = m_encoder->Init() == 0
        && m_encoder->SetLocalFormat(local, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)) == 0
        && m_encoder->SetRemoteFormat(remote) == 0
        && m_decoder.SetFormat(m_encoder->OutputFormat(), width, height) == 0;
}

bool RoundTrip::Send(const CodecRect& rect)
{
    m_lastResults.clear();
    if (m_encoder->PutRect(m_screen.data(), rect) != 0)
        return false;
    return Collect();
}

// m_screen is not touched here, so the caller must move the pixels there too before comparing the
// destination.
bool RoundTrip::SendCopy(const CodecPoint& delta, const CodecRect& rect)
{
    m_lastResults.clear();
    if (m_encoder->PutCopy(delta, rect) != 0)
        return false;
    return Collect();
}

bool RoundTrip::Collect()
{
    CodecRect out {};
    const std::uint8_t* data = nullptr;
    int length = 0;
    bool ok = true;
    // A failed decode doesn't end the loop; the queue is still emptied, so nothing left over
    // reaches the next send. m_ways keeps counting over successive sends, while m_lastResults
    // holds just the latest.
    while (m_encoder->GetResult(&out, &data, &length) == 0) {
        m_lastResults.push_back({out, std::vector<std::uint8_t>(data, data + length)});
        ++m_ways[WayOf(m_lastResults.back())];
        if (m_decoder.Decode(out, data, static_cast<std::size_t>(length)) != 0)
            ok = false;
    }
    return ok;
}

// Computes the pixel independently of the encoder's translator, with the same rounding to the
// nearest step. A 5-bit 16 becomes (16 * 255 + 15) / 31 = 132 in 8 bits. The result is a plain
// number in the output format's shifts, with no byte swap for big-endian formats.
std::uint32_t RoundTrip::Expected(int x, int y) const
{
    const int bytes = m_local.bitsPerPixel / 8;
    const std::uint32_t p = PixelBytes::LoadOrdered(
        m_screen.data() + (static_cast<std::size_t>(y) * m_nWidth + x) * bytes, bytes, false);
    const PixelFormat& out = m_encoder->OutputFormat();
    auto scale = [](std::uint32_t v, std::uint32_t outMax, std::uint32_t inMax) {
        return (v * outMax + inMax / 2) / inMax;
    };
    const std::uint32_t r = scale((p >> m_local.redShift) & m_local.redMax, out.redMax, m_local.redMax);
    const std::uint32_t g = scale((p >> m_local.greenShift) & m_local.greenMax, out.greenMax, m_local.greenMax);
    const std::uint32_t b = scale((p >> m_local.blueShift) & m_local.blueMax, out.blueMax, m_local.blueMax);
    return (r << out.redShift) | (g << out.greenShift) | (b << out.blueShift);
}

// Counts pixels that differ at all, which suits lossless ways; lossy JPEG results need
// ComponentError instead.
int RoundTrip::Mismatches(const CodecRect& rect) const
{
    int mismatches = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            if (m_decoder.PixelAt(x, y) != Expected(x, y))
                ++mismatches;
        }
    }
    return mismatches;
}

void RoundTrip::ComponentError(const CodecRect& rect, int* largest, double* mean) const
{
    const PixelFormat& out = m_encoder->OutputFormat();
    long long sum = 0;
    long long count = 0;
    *largest = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            // Both sides are turned into 8-bit RGB first, so errors share one scale whatever the
            // output format's maxima are.
            const std::uint32_t want = SyntheticScreen::ToRgb(Expected(x, y), out);
            const std::uint32_t got = SyntheticScreen::ToRgb(m_decoder.PixelAt(x, y), out);
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF));
                *largest = std::max(*largest, d);
                sum += d;
                // Counts components, three to a pixel, so the mean is per component. An empty
                // rectangle leaves the count at 0 and gives 0 for both results.
                ++count;
            }
        }
    }
    *mean = count ? static_cast<double>(sum) / count : 0.0;
}
