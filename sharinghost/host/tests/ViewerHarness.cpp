/*
 * Feeds a viewer core without any network, for tests that check the decoded picture. The
 * constructor plays a finished handshake into the core, so a test can go straight on to updates,
 * and bytes the core sends are collected in m_sent. The static checks then compare the picture
 * with its source, exactly or by component error.
 */
#include "ViewerHarness.h"

#include <cstdlib>
#include <string>

namespace {

// Adding half of inMax rounds to the nearest step: 128 from 0..255 to 0..7 is (896 + 127) / 255 =
// 4, where plain division gives 3.
std::uint32_t Scale(std::uint32_t value, std::uint32_t outMax, std::uint32_t inMax)
{
    return (value * outMax + inMax / 2) / inMax;
}

} // namespace

ViewerHarness::ViewerHarness(int width, int height)
    : m_core([this](const unsigned char* b, std::size_t n) { m_sent.insert(m_sent.end(), b, b + n); })
{
    std::vector<unsigned char> hello;
    const std::string version = "RFB 005.005\n";
    hello.insert(hello.end(), version.begin(), version.end());
    // Width and height, then a first 8-bit format with maxima 7, 7, 3 and shifts 0, 3, 6, then a
    // name length of 0.
    const unsigned char init[24] = {std::uint8_t(width >> 8), std::uint8_t(width), std::uint8_t(height >> 8),
                                    std::uint8_t(height), 8, 8, 0, 1, 0, 7, 0, 7, 0, 3, 0, 3, 6, 0, 0, 0, 0, 0, 0, 0};
    hello.insert(hello.end(), init, init + 24);
    const unsigned char info[4] = {0, 0, 0, 0};
    hello.insert(hello.end(), info, info + 4);
    m_core.Feed(hello.data(), hello.size());
}

int ViewerHarness::Mismatches(const CShareViewerCore& core, const std::vector<std::uint32_t>& source)
{
    const PixelFormat& f = core.Format();
    int mismatches = 0;
    for (int y = 0; y < core.Height(); ++y) {
        for (int x = 0; x < core.Width(); ++x) {
            const std::uint32_t rgb = source[std::size_t(y) * core.Width() + x];
            // The source is brought to the viewer's current format first, so colour bits that
            // format cannot hold do not count as a mismatch.
            const std::uint32_t expected = Scale(rgb >> 16 & 0xFF, f.redMax, 255) << f.redShift
                | Scale(rgb >> 8 & 0xFF, f.greenMax, 255) << f.greenShift | Scale(rgb & 0xFF, f.blueMax, 255) << f.blueShift;
            if (core.Decoder().PixelAt(x, y) != expected)
                ++mismatches;
        }
    }
    return mismatches;
}

void ViewerHarness::ComponentError(const CShareViewerCore& core, const std::vector<std::uint32_t>& source,
                                   int* largest, double* mean)
{
    long long sum = 0;
    int worst = 0;
    const auto picture = core.Picture();
    for (std::size_t i = 0; i < picture.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int d = std::abs(int(picture[i] >> shift & 0xFF) - int(source[i] >> shift & 0xFF));
            worst = std::max(worst, d);
            sum += d;
        }
    }
    *largest = worst;
    *mean = picture.empty() ? 0 : double(sum) / (3.0 * double(picture.size()));
}
