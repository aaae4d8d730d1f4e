/*
 * Works out tile sizes and positions for the video panel in plain arithmetic, without widgets.
 * VideoTileArea turns the client size into the W and H that the computations take. From there a
 * VideoGrid becomes layout text through VideoGridLayoutRows, while a MainVideoSplit and its below
 * flag become pixel rectangles through MainVideoPlacements. The flag must be the one computed with
 * the split, since it decides where the small tiles start.
 */
#include "VideoTileLayout.h"

#include <cstdio>

uint32_t CeilDiv(uint32_t a, uint32_t b)
{
    // Rounds up without forming a + b - 1, which could wrap; 7 by 3 gives 3. b must not be zero.
    return a % b == 0 ? a / b : a / b + 1;
}

VideoGrid ComputeVideoGrid(uint32_t W, uint32_t H, uint32_t N, int aspectX, int aspectY)
{
    const uint32_t ax = static_cast<uint32_t>(aspectX);
    const uint32_t ay = static_cast<uint32_t>(aspectY);
    uint32_t best = 0;
    VideoGrid result;
    // Tries each count once as rows, with the width following from the height, and once as
    // columns, the other way round. 640 x 480 with four 4:3 tiles ends at 2 x 2 tiles of 294 x
    // 240; two columns of 320 x 260 would exceed the panel's area. With N = 0, or when nothing
    // fits, the grid stays all zero.
    for (uint32_t i = 1; i <= N; ++i) {
        // i rows
        uint32_t h = CeilDiv(H, i);
        uint32_t w = CeilDiv(ax * (h - kVideoCaptionHeight), ay);
        const uint32_t c = CeilDiv(N, i);
        uint32_t area = w * h * N;
        // The strict comparison keeps the earlier candidate on equal area.
        if (best < area && area <= W * H && h <= CeilDiv(H, i) && w <= CeilDiv(W, c)) {
            result = {i, c, w, h};
            best = area;
        }
        // i columns
        w = CeilDiv(W, i);
        h = CeilDiv(w * ay, ax) + kVideoCaptionHeight;
        area = w * h * N;
        if (best < area && area <= W * H && w <= CeilDiv(W, i) && h <= CeilDiv(H, c)) {
            result = {c, i, w, h};
            best = area;
        }
    }
    return result;
}

MainVideoSplit ComputeMainVideoLayout(uint32_t W, uint32_t H, uint32_t N, uint32_t aspectX, uint32_t aspectY,
                                      bool& below)
{
    below = false;
    MainVideoSplit split;
    // The main tile is always fitted at 4:3; the panel aspect only caps it.
    split.main = ComputeVideoGrid(W, H, 1, 4, 3);
    if (W >= H) {
        // The main tile gets at most three quarters of the longer side. In 640 x 480 it is fitted
        // at 614 x 480, cut to 480 wide, and at 4:3 becomes 380 high.
        const uint32_t cap = (3 * W) >> 2;
        if (split.main.width > cap) {
            split.main.width = cap;
            split.main.height = split.main.width * aspectY / aspectX + kVideoCaptionHeight;
        }
    } else {
        const uint32_t cap = (3 * H) >> 2;
        if (split.main.height > cap) {
            split.main.height = cap;
            split.main.width = (split.main.height - kVideoCaptionHeight) * aspectX / aspectY;
        }
    }
    // Compares the free strip on the right with the one beneath by area; a tie goes below. For a
    // 480 x 380 main tile in 640 x 480 that is 76800 against 64000, so the others go right.
    if ((W - split.main.width) * H > (H - split.main.height) * W) {
        split.others = ComputeVideoGrid(W - split.main.width, H, N - 1, 4, 3);
    } else {
        split.others = ComputeVideoGrid(W, H - split.main.height, N - 1, 4, 3);
        below = true;
    }
    return split;
}

bool VideoTileArea(int clientWidth, int clientHeight, uint32_t& W, uint32_t& H)
{
    // Below this a tile cannot even hold its caption.
    if (clientWidth <= 8 || clientHeight <= 31) {
        W = H = 0;
        return false;
    }
    W = static_cast<uint32_t>(clientWidth - 8);
    H = static_cast<uint32_t>(clientHeight - 31);
    return true;
}

std::vector<std::string> VideoGridLayoutRows(const VideoGrid& grid)
{
    // A 2 x 2 grid of 294 x 240 adds "zzz,294,294,", "23,,,", "240,video0,video1," and
    // "240,video2,video3,".
    std::vector<std::string> rows{"EvaLayout, 4, 2, 1, 1"};
    const int rowCount = static_cast<int>(grid.rows);
    const int colCount = static_cast<int>(grid.cols);
    char cell[48];
    std::string columns;
    std::string toolbar;
    std::vector<std::string> gridRows;
    int k = 0;
    for (int r = 0; r < rowCount; ++r) {
        std::string row;
        for (int c = 0; c < colCount; ++c, ++k) {
            if (c == 0)
                std::snprintf(cell, sizeof cell, "%d,video%d,", static_cast<int>(grid.height), k);
            else
                std::snprintf(cell, sizeof cell, "video%d,", k);
            row += cell;
        }
        if (r == 0) {
            for (int c = 0; c < colCount; ++c) {
                std::snprintf(cell, sizeof cell, c == 0 ? "zzz,%d," : "%d,", static_cast<int>(grid.width));
                columns += cell;
            }
            toolbar = "23,";
            toolbar.append(static_cast<size_t>(colCount), ',');
            rows.push_back(columns);
            rows.push_back(toolbar);
        }
        gridRows.push_back(row);
    }
    rows.insert(rows.end(), gridRows.begin(), gridRows.end());
    return rows;
}

std::vector<VideoTilePlacement> MainVideoPlacements(const MainVideoSplit& split, bool below,
                                                    const std::vector<bool>& visible)
{
    std::vector<VideoTilePlacement> placements;
    const int count = static_cast<int>(visible.size());
    if (count == 0)
        return placements;
    placements.push_back({0, 2, 26, static_cast<int>(split.main.width), static_cast<int>(split.main.height)});
    const int w = static_cast<int>(split.others.width);
    const int h = static_cast<int>(split.others.height);
    const int mainW = static_cast<int>(split.main.width);
    const int mainH = static_cast<int>(split.main.height);
    int k = 1;
    for (int r = 0; r < static_cast<int>(split.others.rows); ++r) {
        for (int c = 0; c < static_cast<int>(split.others.cols); ++c, ++k) {
            // Leaves only this row; k stays put, so later rows stop at once too.
            if (k > count - 1)
                break;
            // k and c still advance, so the windows after a hidden one do not shift.
            if (!visible[static_cast<size_t>(k)])
                continue;
            if (below)
                placements.push_back({k, c * w + 2, mainH + r * h + 26, w, h});
            else
                placements.push_back({k, mainW + c * w + 2, r * h + 26, w, h});
        }
    }
    return placements;
}
