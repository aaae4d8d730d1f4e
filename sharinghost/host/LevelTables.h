#pragma once

#include "PixelFormat.h"

#include <cstdint>

// The encoding levels a bandwidth selects: row r (1..20) serves 32 * r up to
// 32 * r + 31 kB/s, row 20 everything above.
struct LevelRow {
    bool allow256;
    std::uint8_t compression;
    std::uint8_t quality;
};

constexpr int kLevelRows = 20;
constexpr unsigned kRateStep = 32;

// Table A: 256 colours allowed at the lowest rates (SetColorDepth(8)).
constexpr LevelRow kLevelTableA[kLevelRows] = {
    {true, 9, 0}, {true, 8, 1}, {true, 7, 2}, {true, 6, 3}, {true, 5, 4},
    {false, 9, 2}, {false, 9, 3}, {false, 8, 3}, {false, 8, 4}, {false, 7, 4},
    {false, 7, 5}, {false, 6, 5}, {false, 6, 6}, {false, 5, 6}, {false, 5, 7},
    {false, 4, 7}, {false, 4, 8}, {false, 3, 8}, {false, 3, 9}, {false, 2, 9},
};

// Table B: always 16-bit colour (SetColorDepth(16), and the start).
constexpr LevelRow kLevelTableB[kLevelRows] = {
    {false, 8, 4}, {false, 7, 4}, {false, 6, 4}, {false, 6, 4}, {false, 5, 5},
    {false, 4, 6}, {false, 3, 7}, {false, 3, 7}, {false, 3, 7}, {false, 2, 8},
    {false, 2, 8}, {false, 2, 8}, {false, 2, 8}, {false, 2, 8}, {false, 2, 8},
    {false, 2, 8}, {false, 1, 9}, {false, 1, 9}, {false, 1, 9}, {false, 1, 9},
};

// The two formats the viewers get.
constexpr PixelFormat kRemoteFormat8 = {8, 8, 0, 1, 7, 7, 3, 0, 3, 6, {0, 0, 0}};
constexpr PixelFormat kRemoteFormat16 = {16, 16, 0, 1, 31, 63, 31, 0, 5, 11, {0, 0, 0}};
