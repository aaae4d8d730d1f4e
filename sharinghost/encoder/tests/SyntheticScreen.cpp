#include "SyntheticScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SyntheticScreen {
namespace {

class Random {
public:
    explicit Random(std::uint32_t seed)
        : m_state(seed * 2654435761u + 0x9E3779B9u)
    {
    }
    std::uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t m_state;
};

std::uint32_t Rgb(int r, int g, int b)
{
    auto clamp = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

struct Canvas {
    std::vector<std::uint32_t>& pixels;
    int width;
    int height;

    void Fill(int x, int y, int w, int h, std::uint32_t colour)
    {
        for (int row = std::max(y, 0); row < std::min(y + h, height); ++row) {
            for (int column = std::max(x, 0); column < std::min(x + w, width); ++column)
                pixels[static_cast<std::size_t>(row) * width + column] = colour;
        }
    }
};

// Lines of 6 × 9 glyph cells: words of a 200-word vocabulary over a 64-letter
// font of 5 × 7 patterns, all drawn from fixed seeds, so letters and words
// repeat as in real text.
void DrawText(Canvas& canvas, Random& random, int x, int y, int w, int h, std::uint32_t ink)
{
    static constexpr int kLetters = 64;
    static constexpr int kWords = 200;
    std::uint64_t font[kLetters];
    Random shapes(7);
    for (std::uint64_t& glyph : font)
        glyph = (std::uint64_t {shapes.Next()} << 32) | shapes.Next();
    std::vector<std::vector<int>> vocabulary(kWords);
    for (auto& word : vocabulary) {
        word.resize(static_cast<std::size_t>(2 + shapes.Below(8)));
        for (int& letter : word)
            letter = std::min(shapes.Below(kLetters), shapes.Below(kLetters));
    }
    for (int line = y; line + 9 <= y + h; line += 12) {
        // Ragged lines and blank lines between paragraphs, as documents look.
        if (random.Below(5) == 0)
            continue;
        const int length = w / 6 * (20 + random.Below(70)) / 100;
        int cell = 0;
        while (cell < length) {
            // Common words far more often than rare ones.
            const auto& word = vocabulary[std::min(random.Below(kWords), random.Below(kWords))];
            for (std::size_t i = 0; i < word.size() && cell < length; ++i, ++cell) {
                const std::uint64_t glyph = font[word[i]];
                for (int gy = 0; gy < 7; ++gy) {
                    for (int gx = 0; gx < 5; ++gx) {
                        if ((glyph >> (gy * 5 + gx)) & 1)
                            canvas.Fill(x + cell * 6 + gx, line + gy, 1, 1, ink);
                    }
                }
            }
            ++cell; // the space after a word
        }
    }
}

void DrawWindow(Canvas& canvas, Random& random, int x, int y, int w, int h)
{
    canvas.Fill(x - 1, y - 1, w + 2, h + 2, Rgb(90, 90, 100));
    // Drawn in sequence: the order in which a call's arguments are evaluated
    // is the compiler's choice, and the frame must be the same with any.
    const int blue = 160 + random.Below(80);
    const int green = 80 + random.Below(60);
    const int red = 40 + random.Below(40);
    canvas.Fill(x, y, w, 22, Rgb(red, green, blue));
    canvas.Fill(x + w - 18, y + 4, 14, 14, Rgb(200, 60, 50));
    canvas.Fill(x, y + 22, w, h - 22, random.Below(4) == 0 ? Rgb(250, 250, 235) : Rgb(255, 255, 255));
    DrawText(canvas, random, x + 6, y + 28, w - 12, h - 34, random.Below(3) == 0 ? Rgb(20, 20, 120) : 0);
}

void DrawGradient(Canvas& canvas, int x, int y, int w, int h)
{
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column)
            canvas.Fill(x + column, y + row, 1, 1, Rgb(column * 255 / w, row * 255 / h, 128 + (column - row) / 8));
    }
}

// A smooth colour field with sparse grain, as a photograph looks to the encoder.
void DrawPhoto(Canvas& canvas, Random& random, int x, int y, int w, int h)
{
    const double phase = random.Below(1000) / 100.0;
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const double u = (column + x) / 97.0 + phase;
            const double v = (row + y) / 71.0;
            // Grain on a third of the pixels: neighbours in a photograph are mostly equal or close.
            const int grain = random.Below(3) == 0 ? random.Below(9) - 4 : 0;
            canvas.Fill(x + column, y + row, 1, 1,
                        Rgb(static_cast<int>(128 + 90 * std::sin(u) * std::cos(v)) + grain,
                            static_cast<int>(120 + 80 * std::sin(u * 0.7 + v)) + grain,
                            static_cast<int>(110 + 70 * std::cos(u * 0.5 - v * 1.3)) + grain));
        }
    }
}

} // namespace

std::vector<std::uint32_t> Make(Kind kind, int width, int height, std::uint32_t seed)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, Rgb(58, 110, 165));
    Canvas canvas {pixels, width, height};
    Random random(seed);
    if (kind == Kind::Photo) {
        DrawPhoto(canvas, random, 0, 0, width, height);
        return pixels;
    }
    // Desktop with a task bar and a few overlapping windows.
    canvas.Fill(0, height - std::min(30, height / 8), width, std::min(30, height / 8), Rgb(30, 30, 40));
    const int windows = 3 + random.Below(3);
    for (int i = 0; i < windows; ++i) {
        const int w = std::max(40, width / 3 + random.Below(std::max(1, width / 3)));
        const int h = std::max(40, height / 3 + random.Below(std::max(1, height / 3)));
        const int x = random.Below(std::max(1, width - w));
        const int y = random.Below(std::max(1, height - h));
        DrawWindow(canvas, random, x, y, w, h);
    }
    if (kind == Kind::Mixed) {
        DrawGradient(canvas, width / 10, height / 2, width / 3, height / 4);
        DrawPhoto(canvas, random, width / 2, height / 5, width / 3, height / 2);
    }
    return pixels;
}

std::vector<std::uint32_t> MakeSmooth(const PixelFormat& steps, int width, int height, std::uint32_t seed)
{
    // Share of horizontal steps of each size, in percent: gently falling, none
    // missing below 8, so sampling noise never makes one twice the one before.
    static constexpr int kStepWeights[] = {30, 22, 16, 11, 8, 6, 4, 3};
    const int max[3] = {steps.redMax, steps.greenMax, steps.blueMax};
    Random random(seed);
    // One walked row; each later row is the one above, now and then a step
    // lighter or darker in one component as a whole, so the field is smooth
    // downwards too and its horizontal steps stay as walked.
    std::vector<int> row(static_cast<std::size_t>(width) * 3);
    int value[3] = {max[0] / 3, max[1] / 2, max[2] * 2 / 3};
    for (int x = 0; x < width; ++x) {
        int pick = random.Below(100);
        int step = 0;
        while (pick >= kStepWeights[step]) {
            pick -= kStepWeights[step];
            ++step;
        }
        // The whole step lands on one component, turned back at the edges.
        const int c = random.Below(3);
        const int sign = random.Below(2) ? 1 : -1;
        const int moved = value[c] + sign * step;
        value[c] = moved >= 0 && moved <= max[c] ? moved : value[c] - sign * step;
        for (int k = 0; k < 3; ++k)
            row[x * 3 + k] = value[k];
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        if (random.Below(2) == 0) {
            const int c = random.Below(3);
            const int sign = random.Below(2) ? 1 : -1;
            bool fits = true;
            for (int x = 0; x < width; ++x)
                fits = fits && row[x * 3 + c] + sign >= 0 && row[x * 3 + c] + sign <= max[c];
            for (int x = 0; fits && x < width; ++x)
                row[x * 3 + c] += sign;
        }
        for (int x = 0; x < width; ++x) {
            const std::uint32_t r = static_cast<std::uint32_t>(row[x * 3]) * 255 / max[0];
            const std::uint32_t g = static_cast<std::uint32_t>(row[x * 3 + 1]) * 255 / max[1];
            const std::uint32_t b = static_cast<std::uint32_t>(row[x * 3 + 2]) * 255 / max[2];
            pixels[static_cast<std::size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
        }
    }
    return pixels;
}

std::vector<std::uint32_t> MakeNoise(int width, int height, std::uint32_t seed)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    Random random(seed);
    for (std::uint32_t& p : pixels)
        p = random.Next() & 0xFFFFFF;
    return pixels;
}

std::vector<std::uint8_t> ToFormat(const std::vector<std::uint32_t>& rgb, const PixelFormat& format)
{
    const int bytes = format.bitsPerPixel / 8;
    std::vector<std::uint8_t> out(rgb.size() * bytes);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const std::uint32_t p = rgb[i];
        const std::uint32_t r = ((p >> 16) & 0xFF) * format.redMax / 255;
        const std::uint32_t g = ((p >> 8) & 0xFF) * format.greenMax / 255;
        const std::uint32_t b = (p & 0xFF) * format.blueMax / 255;
        const std::uint32_t value = (r << format.redShift) | (g << format.greenShift) | (b << format.blueShift);
        std::memcpy(out.data() + i * bytes, &value, bytes); // host order, little-endian here
    }
    return out;
}

std::uint32_t ToRgb(std::uint32_t value, const PixelFormat& format)
{
    const std::uint32_t r = ((value >> format.redShift) & format.redMax) * 255 / format.redMax;
    const std::uint32_t g = ((value >> format.greenShift) & format.greenMax) * 255 / format.greenMax;
    const std::uint32_t b = ((value >> format.blueShift) & format.blueMax) * 255 / format.blueMax;
    return (r << 16) | (g << 8) | b;
}

} // namespace SyntheticScreen
