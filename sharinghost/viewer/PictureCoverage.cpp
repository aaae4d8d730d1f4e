/*
 * Tracks arrival with one byte a pixel and a count of those still missing, so completeness is a
 * comparison with zero. When the count reaches zero the array is released, and from then on Add
 * and Covers must return before touching it, until Reset allocates a new one.
 */
#include "PictureCoverage.h"

#include <algorithm>

void PictureCoverage::Reset(int width, int height)
{
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
    // A screen without area has nothing missing and so is complete at once.
    m_nMissing = std::size_t(m_nWidth) * std::size_t(m_nHeight);
    m_arrived.assign(m_nMissing, 0);
}

void PictureCoverage::Add(int x, int y, int width, int height)
{
    if (m_nMissing == 0)
        return;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, m_nWidth);
    const int bottom = std::min(y + height, m_nHeight);
    for (int row = top; row < bottom; ++row) {
        std::uint8_t* pixel = m_arrived.data() + std::size_t(row) * std::size_t(m_nWidth);
        for (int column = left; column < right; ++column) {
            // Only the change from 0 to 1 lowers the count, so overlapping or repeated rectangles
            // do not count a pixel twice.
            if (!pixel[column]) {
                pixel[column] = 1;
                --m_nMissing;
            }
        }
    }
    if (m_nMissing == 0) {
        m_arrived.clear();
        m_arrived.shrink_to_fit();
    }
}

bool PictureCoverage::Covers(int x, int y, int width, int height) const
{
    if (m_nMissing == 0)
        return true;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, m_nWidth);
    const int bottom = std::min(y + height, m_nHeight);
    for (int row = top; row < bottom; ++row) {
        const std::uint8_t* pixel = m_arrived.data() + std::size_t(row) * std::size_t(m_nWidth);
        if (std::find(pixel + left, pixel + right, std::uint8_t {0}) != pixel + right)
            return false;
    }
    return true;
}
