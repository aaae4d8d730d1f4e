#pragma once
// The receivers dialog's ticks without a window: every row starts ticked
// under a ticked "all"; "all" ticks or clears every row; a row that is
// cleared clears "all", and the last row ticked ticks it again. OK needs at
// least one ticked row.

#include <cstddef>
#include <vector>

class ReceiverChoice
{
public:
    explicit ReceiverChoice(size_t rows);

    // The "all" check button.
    void SetAll(bool ticked);
    // A row's check box.
    void SetRow(size_t row, bool ticked);

    bool All() const { return m_bAll; }
    bool Ticked(size_t row) const { return row < m_ticked.size() && m_ticked[row]; }
    bool CanConfirm() const;
    std::vector<size_t> TickedRows() const;

private:
    std::vector<bool> m_ticked;
    bool m_bAll = true;
};
