/*
 * Builds and combines screen areas from bands of x spans. All three set operations go through
 * Combine, which cuts both operands into strips at their y edges, has CombineSpans do the same
 * along x within a strip, and passes the result to AppendBand. Strips must arrive there from top
 * to bottom, since only the last band is looked at for merging. Merging in both directions gives
 * equal areas equal bands, which the defaulted operator== relies on. Right and bottom edges are
 * exclusive throughout.
 */
#include "CRegion.h"

#include <algorithm>

CRegion::CRegion(int left, int top, int right, int bottom)
{
    // An empty or inverted rectangle stores no band, so IsEmpty holds and no zero-width span
    // reaches the sweeps.
    if (right > left && bottom > top)
        m_bands.push_back({ top, bottom, { { left, right } } });
}

CRegion::CRegion(const ScreenRect& rect)
    : CRegion(rect.left, rect.top, rect.right, rect.bottom)
{
}

void CRegion::Offset(int x, int y)
{
    for (Band& band : m_bands) {
        band.top += y;
        band.bottom += y;
        for (Span& span : band.spans) {
            span.first += x;
            span.second += x;
        }
    }
}

ScreenRect CRegion::BoundingBox() const
{
    if (m_bands.empty())
        return {};
    // front() and back() are valid because no band is stored without spans. Top and bottom are
    // final here; left and right still need every band.
    ScreenRect box { m_bands.front().spans.front().first, m_bands.front().top,
                     m_bands.front().spans.back().second, m_bands.back().bottom };
    for (const Band& band : m_bands) {
        box.left = std::min(box.left, band.spans.front().first);
        box.right = std::max(box.right, band.spans.back().second);
    }
    return box;
}

int CRegion::RectCount() const
{
    int count = 0;
    for (const Band& band : m_bands)
        count += static_cast<int>(band.spans.size());
    return count;
}

CRegion CRegion::Intersect(const CRegion& other) const
{
    return Combine(*this, other, Op::And);
}

CRegion CRegion::Union(const CRegion& other) const
{
    return Combine(*this, other, Op::Or);
}

CRegion CRegion::Subtract(const CRegion& other) const
{
    return Combine(*this, other, Op::Diff);
}

void CRegion::GetRects(std::vector<ScreenRect>& out, bool leftToRight, bool topToBottom) const
{
    out.clear();
    out.reserve(RectCount());
    const auto emit = [&](const Band& band) {
        if (leftToRight)
            for (const Span& s : band.spans)
                out.push_back({ s.first, band.top, s.second, band.bottom });
        else
            for (auto s = band.spans.rbegin(); s != band.spans.rend(); ++s)
                out.push_back({ s->first, band.top, s->second, band.bottom });
    };
    if (topToBottom)
        for (const Band& band : m_bands)
            emit(band);
    else
        for (auto band = m_bands.rbegin(); band != m_bands.rend(); ++band)
            emit(*band);
}

std::vector<ScreenRect> CRegion::Rects(bool leftToRight, bool topToBottom) const
{
    std::vector<ScreenRect> out;
    GetRects(out, leftToRight, topToBottom);
    return out;
}

void CRegion::AppendBand(int top, int bottom, std::vector<Span>&& spans)
{
    // A strip where the operation leaves nothing becomes a gap between bands, not an empty band.
    if (spans.empty() || bottom <= top)
        return;
    // Coalesce with the band above when they touch and cover the same x spans.
    if (!m_bands.empty() && m_bands.back().bottom == top && m_bands.back().spans == spans) {
        m_bands.back().bottom = bottom;
        return;
    }
    m_bands.push_back({ top, bottom, std::move(spans) });
}

std::vector<CRegion::Span> CRegion::CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Op op)
{
    // Sweep the x edges of both span lists; each elementary interval is inside a,
    // inside b, both or neither.
    std::vector<int> xs;
    xs.reserve(2 * (a.size() + b.size()));
    for (const Span& s : a) {
        xs.push_back(s.first);
        xs.push_back(s.second);
    }
    for (const Span& s : b) {
        xs.push_back(s.first);
        xs.push_back(s.second);
    }
    std::sort(xs.begin(), xs.end());
    // A shared edge must appear once, or it would produce a zero-width interval.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<Span> out;
    std::size_t ia = 0, ib = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const int x0 = xs[i], x1 = xs[i + 1];
        // x0 only grows, so the indexes never go back. A span ending at x0 is already over.
        while (ia < a.size() && a[ia].second <= x0)
            ++ia;
        while (ib < b.size() && b[ib].second <= x0)
            ++ib;
        // Checking the start is enough: every span edge is in xs, so none falls between x0 and x1.
        const bool inA = ia < a.size() && a[ia].first <= x0;
        const bool inB = ib < b.size() && b[ib].first <= x0;
        // With a = 0–10 and b = 4–6, And gives 4–6, Or gives 0–10 and Diff gives 0–4 and 6–10.
        const bool in = op == Op::And ? (inA && inB) : op == Op::Or ? (inA || inB) : (inA && !inB);
        if (!in)
            continue;
        // Rejoins intervals split only by the other operand's edge.
        if (!out.empty() && out.back().second == x0)
            out.back().second = x1;
        else
            out.push_back({ x0, x1 });
    }
    return out;
}

CRegion CRegion::Combine(const CRegion& a, const CRegion& b, Op op)
{
    std::vector<int> ys;
    ys.reserve(2 * (a.m_bands.size() + b.m_bands.size()));
    for (const Band& band : a.m_bands) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    for (const Band& band : b.m_bands) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    static const std::vector<Span> kNone;
    CRegion out;
    std::size_t ia = 0, ib = 0;
    // Two empty operands leave no edges, so the result is empty.
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const int y0 = ys[i], y1 = ys[i + 1];
        while (ia < a.m_bands.size() && a.m_bands[ia].bottom <= y0)
            ++ia;
        while (ib < b.m_bands.size() && b.m_bands[ib].bottom <= y0)
            ++ib;
        const bool inA = ia < a.m_bands.size() && a.m_bands[ia].top <= y0;
        const bool inB = ib < b.m_bands.size() && b.m_bands[ib].top <= y0;
        // Outside a, only Or can still yield something, and only where b is present.
        if (!inA && (op != Op::Or || !inB))
            continue;
        const std::vector<Span>& sa = inA ? a.m_bands[ia].spans : kNone;
        const std::vector<Span>& sb = inB ? b.m_bands[ib].spans : kNone;
        // Taking the square 4–6 out of the square 0–10 appends 0–10 for y 0–4, 0–4 and 6–10 for y
        // 4–6, and 0–10 for y 6–10: three bands, four rectangles.
        out.AppendBand(y0, y1, CombineSpans(sa, sb, op));
    }
    return out;
}
