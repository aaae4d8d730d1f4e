#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Which pixels of the host's screen have reached the viewer since the screen
// got its size. The viewer's picture starts black; until every pixel has come,
// part of it is not the host's screen, and a viewer that crops a shared window
// at the fill around it would take that black for the fill.
class PictureCoverage {
public:
    // A new screen: nothing of it has come.
    void Reset(int width, int height);
    // The pixels of a rectangle arrived (clipped to the screen).
    void Add(int x, int y, int width, int height);
    // Whether every pixel of the rectangle has arrived.
    bool Covers(int x, int y, int width, int height) const;
    // Every pixel of the screen has arrived.
    bool Complete() const { return m_nMissing == 0; }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    // One byte a pixel while pixels are missing; released once none is.
    std::vector<std::uint8_t> m_arrived;
    std::size_t m_nMissing = 0;
};
