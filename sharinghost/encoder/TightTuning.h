#pragma once

// One row per level 0..9. The area, width, zlib and gradient fields are read
// from the compression level's row, the JPEG fields from the quality level's row.
struct TightTuning {
    int maxRectArea;
    int maxRectWidth;
    int monoMinArea;
    int gradientMinArea;
    int indexedZlibLevel;
    int monoZlibLevel;
    int fullColourZlibLevel;
    int gradientZlibLevel;
    int gradientThreshold;
    int gradientThreshold24;
    int maxColoursDivisor;
    int jpegQuality;
    int jpegThreshold;
    int jpegThreshold24;
};

inline constexpr TightTuning kTightTuning[10] = {
    {16384, 16384, 6, 65536, 1, 1, 0, 0, 0, 0, 8, 14, 10000, 23000},
    {16384, 16384, 6, 65536, 1, 1, 1, 0, 0, 0, 8, 20, 8000, 18000},
    {16384, 16384, 8, 65536, 3, 3, 2, 0, 0, 0, 24, 25, 6500, 15000},
    {32768, 32768, 12, 65536, 5, 5, 3, 0, 0, 0, 32, 30, 5000, 12000},
    {32768, 32768, 12, 65536, 6, 6, 4, 0, 0, 0, 32, 35, 4000, 10000},
    {32768, 32768, 12, 4096, 7, 7, 5, 4, 150, 380, 32, 40, 3000, 8000},
    {65536, 65536, 16, 4096, 7, 7, 6, 4, 170, 420, 48, 50, 2000, 5000},
    {65536, 65536, 16, 4096, 8, 8, 7, 5, 180, 450, 64, 60, 1000, 2500},
    {65536, 65536, 32, 8192, 9, 9, 8, 6, 190, 475, 64, 70, 500, 1200},
    {65536, 65536, 32, 8192, 9, 9, 9, 6, 200, 500, 96, 80, 200, 500},
};

// The widest rectangle any level lets reach a filter.
inline constexpr int kTightWidestRect = 65536;
