#pragma once
// Writes small GIF files for the tests: every frame one flat colour of a
// four-colour palette, each with its own delay (or none). The pixels are
// coded as literals after a clear code each, so the coder needs no table.

#include <QByteArray>
#include <QRgb>
#include <QString>

#include <array>
#include <vector>

// Red, blue, green, white.
constexpr std::array<QRgb, 4> kTestPalette{0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF};

struct GifFrame
{
    int colourIndex;
    int delay; // hundredths of a second; negative: the frame carries no delay
};

QByteArray BuildGif(int width, int height, const std::array<QRgb, 4>& palette, const std::vector<GifFrame>& frames);
bool WriteFile(const QString& path, const QByteArray& bytes);
