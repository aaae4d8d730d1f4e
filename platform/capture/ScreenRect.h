/*
 * Rectangle arithmetic on half-open edges, where a width is a plain difference and rectangles that
 * merely touch share no pixel.
 */
#pragma once

#include <algorithm>
#include <cstdint>

// A screen rectangle as X and the capture code use it: right and bottom exclusive.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Without the test, two negative sides would multiply to a positive area: -2 by -3 gives 6.
    std::int64_t Area() const { return IsEmpty() ? 0 : std::int64_t(Width()) * Height(); }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // Disjoint inputs leave right at or below left; returning the zero rectangle makes all empty
    // results compare equal.
    ScreenRect Intersect(const ScreenRect& o) const
    {
        ScreenRect r { std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                       std::min(bottom, o.bottom) };
        return r.IsEmpty() ? ScreenRect {} : r;
    }
    ScreenRect Offset(int dx, int dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    bool operator==(const ScreenRect&) const = default;
};
