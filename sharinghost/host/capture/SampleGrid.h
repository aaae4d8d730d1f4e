#pragma once

#include "ScreenRect.h"

#include <cstdint>
#include <utility>
#include <vector>

// The sparse pixel-sampling grid that catches changes nobody reported: one point
// per 32-pixel cell, shifted 4 pixels diagonally per phase, so every grid position
// is revisited every eighth cycle. One sample table per phase.
class SampleGrid {
public:
    static constexpr int kPhases = 8;

    // Points of the phase over the screen, row by row.
    static void Points(const ScreenRect& screen, int phase, std::vector<std::pair<int, int>>& out);
    // The rows the phase samples (never the whole screen).
    static void Rows(const ScreenRect& screen, int phase, std::vector<int>& out);

    // Compares the phase's samples with its table; the indices that differ (their
    // entries take the new value). A first pass, or samples of another count after
    // a screen-size change, only fills the table.
    void Compare(int phase, const std::vector<std::uint32_t>& samples, std::vector<std::size_t>& changed);
    // Empties every table, so each phase fills again before it compares.
    void Reset();
    bool HasTable(int phase) const { return !m_tables[phase].empty(); }

private:
    std::vector<std::uint32_t> m_tables[kPhases];
};
