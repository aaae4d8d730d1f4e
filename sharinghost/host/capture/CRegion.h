#pragma once

#include "ScreenRect.h"

#include <utility>
#include <vector>

// An area of the screen kept as y-x bands, the way GDI keeps its regions: bands of
// equal top and bottom from top to bottom, each a sorted list of disjoint x spans;
// vertically touching bands with the same spans are merged. Set operations return
// a new region and leave their operands alone.
class CRegion {
public:
    CRegion() = default;
    CRegion(int left, int top, int right, int bottom);
    explicit CRegion(const ScreenRect& rect);

    void Assign(const CRegion& other) { *this = other; }
    void Offset(int x, int y);
    ScreenRect BoundingBox() const;
    void Clear() { m_bands.clear(); }
    bool IsEmpty() const { return m_bands.empty(); }
    int RectCount() const;

    CRegion Intersect(const CRegion& other) const;
    CRegion Union(const CRegion& other) const;
    CRegion Subtract(const CRegion& other) const;

    // The rectangles band by band; topToBottom false takes the bands from the bottom
    // up, leftToRight false the rectangles of a band from right to left.
    void GetRects(std::vector<ScreenRect>& out, bool leftToRight = true, bool topToBottom = true) const;
    std::vector<ScreenRect> Rects(bool leftToRight = true, bool topToBottom = true) const;

    bool operator==(const CRegion&) const = default;

private:
    using Span = std::pair<int, int>;
    struct Band {
        int top;
        int bottom;
        std::vector<Span> spans;
        bool operator==(const Band&) const = default;
    };
    enum class Op { And, Or, Diff };

    static CRegion Combine(const CRegion& a, const CRegion& b, Op op);
    static std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Op op);
    void AppendBand(int top, int bottom, std::vector<Span>&& spans);

    std::vector<Band> m_bands;
};
