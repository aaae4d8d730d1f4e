#pragma once
// How the video panel sizes and places its tiles: the grid for N tiles of a
// picture aspect plus the 20-pixel caption, the split around one main tile,
// and the grid as a layout text. Exact unsigned 32-bit arithmetic: products
// and differences wrap, divisions truncate, as the tile rules are defined.

#include <cstdint>
#include <string>
#include <vector>

struct VideoGrid
{
    uint32_t rows = 0;
    uint32_t cols = 0;
    uint32_t width = 0;
    uint32_t height = 0; // the caption allowance included
    bool operator==(const VideoGrid&) const = default;
};

struct MainVideoSplit
{
    VideoGrid main;
    VideoGrid others;
    bool operator==(const MainVideoSplit&) const = default;
};

// Height of a video window's title bar, added to every tile.
constexpr uint32_t kVideoCaptionHeight = 20;

uint32_t CeilDiv(uint32_t a, uint32_t b);
VideoGrid ComputeVideoGrid(uint32_t W, uint32_t H, uint32_t N, int aspectX, int aspectY);
MainVideoSplit ComputeMainVideoLayout(uint32_t W, uint32_t H, uint32_t N, uint32_t aspectX, uint32_t aspectY,
                                      bool& below);

// Where the tiles go in a client area of clientWidth x clientHeight: W and H
// of the computations (the panel keeps 8 pixels across and 31 down for its
// margins and top row). False when the area is too small to hold a tile;
// the unsigned W or H would otherwise wrap to a huge panel.
bool VideoTileArea(int clientWidth, int clientHeight, uint32_t& W, uint32_t& H);

// The layout text of the grid case: "EvaLayout, 4, 2, 1, 1", the column row,
// the 23-pixel toolbar band, then one row per grid row naming "video<k>".
std::vector<std::string> VideoGridLayoutRows(const VideoGrid& grid);

// One window's place in main-video mode (position in the panel's list).
struct VideoTilePlacement
{
    int position;
    int x, y, width, height;
    bool operator==(const VideoTilePlacement&) const = default;
};

// Main-video mode: position 0 large at (2, 26), the others in their grid to
// the right or below. A hidden window keeps its cell empty; `visible` holds
// one flag per window of the list.
std::vector<VideoTilePlacement> MainVideoPlacements(const MainVideoSplit& split, bool below,
                                                    const std::vector<bool>& visible);
