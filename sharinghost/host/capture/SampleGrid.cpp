/*
 * Picks the sparse sample points of a phase and compares their pixel values with those stored for
 * the same phase.
 */
#include "SampleGrid.h"

namespace {
constexpr int kCell = 32;
constexpr int kPhaseStep = 4;
} // namespace

void SampleGrid::Rows(const ScreenRect& s, int phase, std::vector<int>& out)
{
    out.clear();
    const int o = kPhaseStep * phase;
    // The last pixel row is left out: with rows 0..1080, phase 7 starts at 28 and ends at 1052.
    for (int j = 0; s.top + kCell * j < s.bottom - o - 1; ++j)
        out.push_back(s.top + o + kCell * j);
}

void SampleGrid::Points(const ScreenRect& s, int phase, std::vector<std::pair<int, int>>& out)
{
    out.clear();
    const int o = kPhaseStep * phase;
    std::vector<int> rows;
    Rows(s, phase, rows);
    for (int y : rows)
        for (int i = 0; s.left + kCell * i < s.right - o; ++i)
            out.push_back({ s.left + o + kCell * i, y });
}

void SampleGrid::Compare(int phase, const std::vector<std::uint32_t>& samples, std::vector<std::size_t>& changed)
{
    changed.clear();
    std::vector<std::uint32_t>& table = m_tables[phase];
    // Samples match by index alone, so they must come in the order Points gives. The phase must be
    // 0..7, as it is not checked.
    if (table.size() != samples.size()) {
        table = samples;
        return;
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (table[i] != samples[i]) {
            table[i] = samples[i];
            changed.push_back(i);
        }
    }
}

void SampleGrid::Reset()
{
    for (auto& table : m_tables)
        table.clear();
}
