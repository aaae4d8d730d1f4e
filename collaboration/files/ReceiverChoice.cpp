/*
 * Keeps one tick per row and a separate "all" flag, which SetAll and SetRow hold in step with the
 * rows. The flag is stored because with no rows there are no ticks to derive it from.
 */
#include "ReceiverChoice.h"

#include <algorithm>

ReceiverChoice::ReceiverChoice(size_t rows) : m_ticked(rows, true) {}

void ReceiverChoice::SetAll(bool ticked)
{
    m_bAll = ticked;
    std::fill(m_ticked.begin(), m_ticked.end(), ticked);
}

void ReceiverChoice::SetRow(size_t row, bool ticked)
{
    if (row >= m_ticked.size())
        return;
    m_ticked[row] = ticked;
    // Ticking the last clear row turns "all" on again without a click on it.
    m_bAll = std::all_of(m_ticked.begin(), m_ticked.end(), [](bool each) { return each; });
}

bool ReceiverChoice::CanConfirm() const
{
    // No rows at all: the upload goes to everybody, as "all" says.
    return m_ticked.empty() ? m_bAll : std::any_of(m_ticked.begin(), m_ticked.end(), [](bool each) { return each; });
}

std::vector<size_t> ReceiverChoice::TickedRows() const
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < m_ticked.size(); ++i)
        if (m_ticked[i])
            rows.push_back(i);
    return rows;
}
