/*
 * Walks each rectangle row by row and column by column, stepping from one grid line to the next,
 * so only pieces at a rectangle's edges can be smaller than a tile.
 */
#include "TileCut.h"

namespace {

// The next grid line after v (v may be negative).
int NextLine(int v, int tile)
{
    // Rounds down for negative v as well: -5 with tile 16 gives q = -1, so the next line is 0.
    const int q = v >= 0 ? v / tile : -((-v + tile - 1) / tile);
    return (q + 1) * tile;
}

} // namespace

std::vector<ScreenRect> CutIntoTiles(const std::vector<ScreenRect>& rects, int tile)
{
    if (tile <= 0)
        return rects;
    std::vector<ScreenRect> pieces;
    for (const ScreenRect& r : rects) {
        if (r.IsEmpty())
            continue;
        for (int y = r.top; y < r.bottom; y = NextLine(y, tile)) {
            const int bottom = std::min(r.bottom, NextLine(y, tile));
            for (int x = r.left; x < r.right; x = NextLine(x, tile))
                pieces.push_back({ x, y, std::min(r.right, NextLine(x, tile)), bottom });
        }
    }
    return pieces;
}
