/*
 * Finds the rectangle of a shared window inside a full-screen picture and copies it out.
 * SharedWindowArea guesses the fill colour from the corners, then scans the rows for pixels that
 * differ from it; Cut takes such an area and returns its pixels tightly packed.
 */
#include "ShareCrop.h"

#include <algorithm>
#include <array>

ShareArea ShareCrop::SharedWindowArea(const std::vector<uint32_t>& pixels, int width, int height, bool wholeDesktop)
{
    const ShareArea whole{0, 0, width, height};
    if (wholeDesktop || width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height))
        return whole;
    // The top byte is masked off, so pixels differing only there count as equal.
    auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu; };
    const std::array<uint32_t, 4> corners{at(0, 0), at(width - 1, 0), at(0, height - 1), at(width - 1, height - 1)};
    // The window may reach one corner; the fill holds the other three.
    uint32_t fill = 0;
    bool found = false;
    for (const uint32_t corner : corners) {
        if (std::count(corners.begin(), corners.end(), corner) >= 3) {
            fill = corner;
            found = true;
            break;
        }
    }
    if (!found)
        return whole;
    // The bounds start inside out, so the first row with window pixels sets them all.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels.data() + size_t(y) * size_t(width);
        int first = -1;
        for (int x = 0; x < width; ++x) {
            if ((row[x] & 0xFFFFFFu) != fill) {
                first = x;
                break;
            }
        }
        if (first < 0)
            continue;
        // Needs no bounds check: the pixel at first differs from the fill and stops it.
        int last = width - 1;
        while ((row[last] & 0xFFFFFFu) == fill)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    // Nothing but the fill: the window is hidden; the picture stays whole.
    if (right < 0)
        return whole;
    // right and bottom are inclusive: columns 100 to 899 make a width of 800.
    return ShareArea{left, top, right - left + 1, bottom - top + 1};
}

std::vector<uint32_t> ShareCrop::Cut(const std::vector<uint32_t>& pixels, int width, const ShareArea& area)
{
    // The area must lie inside the picture, since nothing here clips it.
    std::vector<uint32_t> cut(size_t(area.width) * size_t(area.height));
    for (int y = 0; y < area.height; ++y) {
        const uint32_t* from = pixels.data() + size_t(area.y + y) * size_t(width) + size_t(area.x);
        std::copy(from, from + area.width, cut.data() + size_t(y) * size_t(area.width));
    }
    return cut;
}
