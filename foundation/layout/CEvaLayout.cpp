/*
 * Turns a layout text into a rectangle for each named control. Row 0 of the text holds margins and
 * gaps, row 1 the column sizes after a leading cell, and the rows below a height followed by
 * control names. Compile resolves fixed and automatic sizes, positions and spans, and its result
 * is kept until a widget or the text changes. ComputeLayout then shares out what the client size
 * leaves over, so a resize needs no new compile, and DoLayout applies the placements to the
 * windows by index.
 */
#include "CEvaLayout.h"

#include <QWidget>
#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>

namespace {

// Sums of sizes, gaps and shares run in 64 bits and land in an int saturated:
// a text with many wide bands must not wrap a position around.
int Saturate(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// A number of pixels read the way atoi reads it (leading white space, a sign,
// digits up to the first other character, no digits gives 0), except that a
// number beyond kMaxPixels also gives 0 instead of wrapping.
int ReadPixels(const std::string& cell)
{
    size_t i = 0;
    // The cast matters where char is signed: passing a negative value other than EOF to isspace is
    // undefined.
    while (i < cell.size() && std::isspace(static_cast<unsigned char>(cell[i])))
        ++i;
    bool negative = false;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-'))
        negative = cell[i++] == '-';
    long long value = 0;
    for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) {
        // Checking the bound after each digit stops long before 64 bits could overflow, however
        // many digits follow. "40px" gives 40 and "1048577" gives 0.
        value = value * 10 + (cell[i] - '0');
        if (value > CEvaLayout::kMaxPixels)
            return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

// Header values: a negative margin or gap counts as 0.
int HeaderValue(const std::string& cell)
{
    int value = ReadPixels(cell);
    return value < 0 ? 0 : value;
}

// The match is case-sensitive: "x" is not a share and goes to ReadPixels, which finds no digits
// and gives 0.
bool IsShare(const std::string& cell) { return cell == "X"; }
bool IsAutomatic(const std::string& cell) { return cell.empty() || cell == "A"; }

// One axis of the compile: sizes, positions and the fixed total.
template <typename AutoSize>
int CompileAxis(int count, int margin, int gap, const std::function<const std::string&(int)>& sizeCell,
                AutoSize autoSize, std::vector<int>& sizes, std::vector<int>& positions,
                std::vector<int>& shares)
{
    // With margin 4, gap 2 and the cells X and A, where the automatic size is 60, the positions
    // are 4 and 6 and the total is 4 + 0 + 2 + 60 + 4 = 70. A share counts as 0 here but keeps its
    // gap; Distribute fills in its size later.
    long long running = margin;
    for (int i = 0; i < count; ++i) {
        const std::string& cell = sizeCell(i);
        int thisGap = i == 0 ? 0 : gap;
        int size = 0;
        bool share = IsShare(cell);
        if (share)
            shares.push_back(i);
        else if (IsAutomatic(cell))
            size = autoSize(i);
        else
            size = ReadPixels(cell);
        sizes.push_back(size);
        // The position includes the gap even for a zero-size band: sizes 10, 0, 10 with margin 0
        // and gap 5 give positions 0, 15 and 15.
        positions.push_back(Saturate(running + thisGap));
        running += size;
        // A zero-size band does not advance, so its neighbours share one gap.
        if (size != 0 || share)
            running += thisGap;
    }
    return Saturate(running + margin);
}

} // namespace

void CEvaLayout::RemoveAllWidgets()
{
    m_widgets.clear();
    m_compiled = false;
}

void CEvaLayout::AddWidget(const std::string& name, QWidget* window)
{
    CEvaWidget widget;
    widget.name = name;
    widget.window = window;
    if (window) {
        QRect rect = window->frameGeometry();
        widget.left = rect.left();
        widget.top = rect.top();
        // QRect::right() is left + width - 1, so the edge is computed from the width to make right
        // - left the full width. The size is read once, here; resizing the window later does not
        // change automatic bands.
        widget.right = rect.left() + rect.width();
        widget.bottom = rect.top() + rect.height();
    }
    m_widgets.push_back(widget);
    m_compiled = false;
}

void CEvaLayout::AddWidget(const std::string& name, int width, int height)
{
    CEvaWidget widget;
    widget.name = name;
    widget.right = width;
    widget.bottom = height;
    m_widgets.push_back(widget);
    m_compiled = false;
}

void CEvaLayout::SetLayout(CEva layout)
{
    m_layout = std::move(layout);
    m_compiled = false;
}

int CEvaLayout::ColumnCount() const
{
    // Cell 0 of the size row is not a column. A missing size row has 0 cells, giving -1 here and
    // so 0 columns.
    int count = m_layout.GetCellCount(1) - 1;
    return count < 0 ? 0 : count;
}

int CEvaLayout::RowCount() const
{
    int count = m_layout.GetRowCount() - 2;
    return count < 0 ? 0 : count;
}

const std::string& CEvaLayout::GridCell(int column, int row) const
{
    return m_layout.GetCell(row + 2, column + 1);
}

int CEvaLayout::FindWidget(const std::string& name) const
{
    // These cells mean empty, continued from the left and continued from above, so a control
    // registered under such a name is never placed.
    if (name.empty() || name == "-" || name == "+")
        return -1;
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        // The first registration wins; a later widget with the same name is never found and stays
        // unplaced.
        if (m_widgets[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Takes the widest control that starts in this column, or 0 if there is none. A control continued
// to the right is skipped, because its width belongs to several columns; one that only continues
// downward still counts.
int CEvaLayout::AutoColumnWidth(int column) const
{
    int largest = 0;
    for (int row = 0; row < RowCount(); ++row) {
        int index = FindWidget(GridCell(column, row));
        if (index < 0 || GridCell(column + 1, row) == "-")
            continue;
        const CEvaWidget& widget = m_widgets[static_cast<size_t>(index)];
        largest = std::max(largest, Saturate(static_cast<long long>(widget.right) - widget.left));
    }
    return largest;
}

// The same rule for rows: a control continued downward is skipped, while one that only spans
// columns still counts towards the height.
int CEvaLayout::AutoRowHeight(int row) const
{
    int largest = 0;
    for (int column = 0; column < ColumnCount(); ++column) {
        int index = FindWidget(GridCell(column, row));
        if (index < 0 || GridCell(column, row + 1) == "+")
            continue;
        const CEvaWidget& widget = m_widgets[static_cast<size_t>(index)];
        largest = std::max(largest, Saturate(static_cast<long long>(widget.bottom) - widget.top));
    }
    return largest;
}

void CEvaLayout::Compile()
{
    if (m_compiled)
        return;
    // Cell 0 of the header is not read. Absent cells read as empty and so give 0.
    m_marginX = HeaderValue(m_layout.GetCell(0, 1));
    m_marginY = HeaderValue(m_layout.GetCell(0, 2));
    m_gapX = HeaderValue(m_layout.GetCell(0, 3));
    m_gapY = HeaderValue(m_layout.GetCell(0, 4));

    // CompileAxis appends to these lists, so bands left from an earlier compile would shift the
    // indexes of the new ones.
    m_columnPositions.clear();
    m_columnSizes.clear();
    m_columnShifts.clear();
    m_rowSizes.clear();
    m_rowPositions.clear();
    m_rowShifts.clear();
    m_xColumns.clear();
    m_xRows.clear();
    // A control the previous text placed may be absent from this one and must then end up hidden.
    for (CEvaWidget& widget : m_widgets)
        widget.placed = false;

    const int rows = RowCount();
    const int columns = ColumnCount();
    m_fixedHeight = CompileAxis(
        rows, m_marginY, m_gapY,
        [this](int row) -> const std::string& { return m_layout.GetCell(row + 2, 0); },
        [this](int row) { return AutoRowHeight(row); }, m_rowSizes, m_rowPositions, m_xRows);
    m_fixedWidth = CompileAxis(
        columns, m_marginX, m_gapX,
        [this](int column) -> const std::string& { return m_layout.GetCell(1, column + 1); },
        [this](int column) { return AutoColumnWidth(column); }, m_columnSizes, m_columnPositions,
        m_xColumns);
    // Distribute and ComputeLayout index the shifts by band, so there must be one per column and
    // row even when nothing is shared.
    m_columnShifts.assign(static_cast<size_t>(columns), 0);
    m_rowShifts.assign(static_cast<size_t>(rows), 0);

    // Columns outer, rows inner: a name used twice ends up at its last cell.
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            int index = FindWidget(GridCell(column, row));
            if (index < 0)
                continue;
            CEvaWidget& widget = m_widgets[static_cast<size_t>(index)];
            widget.firstColumn = widget.lastColumn = column;
            widget.firstRow = widget.lastRow = row;
            // The span grows along the control's first row and then down its first column; the
            // other cells of the rectangle are not consulted here. The bound is tested first so
            // that a span cannot run past the last band.
            while (widget.lastColumn + 1 < columns && GridCell(widget.lastColumn + 1, row) == "-")
                ++widget.lastColumn;
            while (widget.lastRow + 1 < rows && GridCell(column, widget.lastRow + 1) == "+")
                ++widget.lastRow;
            widget.placed = true;
        }
    }
    m_compiled = true;
}

void CEvaLayout::Distribute(int client, int fixed, const std::vector<int>& xList,
                            std::vector<int>& sizes, std::vector<int>& shifts) const
{
    // Shifts start again from 0 and share sizes are overwritten, so repeated calls with different
    // client sizes do not add up.
    std::fill(shifts.begin(), shifts.end(), 0);
    // Without shares the divisor is 1, which avoids a division by zero; the result then goes
    // unused.
    int count = xList.empty() ? 1 : static_cast<int>(xList.size());
    // Truncated toward zero; the remainder stays uncovered.
    int share = Saturate((static_cast<long long>(client) - fixed) / count);
    for (int x : xList) {
        sizes[static_cast<size_t>(x)] = share;
        // Each later band moves by the share. With a client of 400 and a fixed total of 70 the
        // share is 330, so a column compiled at 6 lands at 336.
        for (size_t after = static_cast<size_t>(x) + 1; after < shifts.size(); ++after)
            shifts[after] = Saturate(static_cast<long long>(shifts[after]) + share);
    }
}

std::vector<EvaPlacement> CEvaLayout::ComputeLayout(int width, int height)
{
    Compile();
    Distribute(width, m_fixedWidth, m_xColumns, m_columnSizes, m_columnShifts);
    Distribute(height, m_fixedHeight, m_xRows, m_rowSizes, m_rowShifts);

    std::vector<EvaPlacement> placements;
    placements.reserve(m_widgets.size());
    for (const CEvaWidget& widget : m_widgets) {
        EvaPlacement placement;
        placement.placed = widget.placed;
        if (widget.placed) {
            auto column = [](int i) { return static_cast<size_t>(i); };
            placement.x = Saturate(static_cast<long long>(m_columnPositions[column(widget.firstColumn)]) +
                                   m_columnShifts[column(widget.firstColumn)]);
            placement.y = Saturate(static_cast<long long>(m_rowPositions[column(widget.firstRow)]) +
                                   m_rowShifts[column(widget.firstRow)]);
            // A span covers its bands and the gaps between them, including the gaps around a
            // zero-size band: 10 + 5 + 0 + 5 + 10 = 30.
            long long width = m_columnSizes[column(widget.firstColumn)];
            for (int c = widget.firstColumn + 1; c <= widget.lastColumn; ++c)
                width += static_cast<long long>(m_gapX) + m_columnSizes[column(c)];
            placement.width = Saturate(width);
            long long height = m_rowSizes[column(widget.firstRow)];
            for (int r = widget.firstRow + 1; r <= widget.lastRow; ++r)
                height += static_cast<long long>(m_gapY) + m_rowSizes[column(r)];
            placement.height = Saturate(height);
            // A client smaller than the fixed total makes shares negative: 50 - 70 gives a width
            // of -20, and such a control is not moved.
            placement.moved = placement.x >= 0 && placement.y >= 0 && placement.width >= 0 &&
                              placement.height >= 0;
        }
        placements.push_back(placement);
    }
    return placements;
}

bool CEvaLayout::DoLayout(int width, int height)
{
    std::vector<EvaPlacement> placements = ComputeLayout(width, height);
    // One batch: hold the parents' repaints until every control has moved.
    std::vector<QWidget*> held;
    for (const CEvaWidget& widget : m_widgets) {
        QWidget* parent = widget.window ? widget.window->parentWidget() : nullptr;
        // Only parents that had updates enabled are held, so one the caller had already disabled
        // stays disabled afterwards.
        if (parent && parent->updatesEnabled() && std::find(held.begin(), held.end(), parent) == held.end()) {
            parent->setUpdatesEnabled(false);
            held.push_back(parent);
        }
    }
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        QWidget* window = m_widgets[i].window;
        // Null for a control registered by size alone, and also once the window has been
        // destroyed, since QPointer clears itself.
        if (!window)
            continue;
        const EvaPlacement& placement = placements[i];
        if (!placement.placed) {
            window->hide();
            continue;
        }
        // A control with a negative coordinate or size keeps its last geometry but is still shown.
        if (placement.moved)
            window->setGeometry(placement.x, placement.y, placement.width, placement.height);
        window->show();
    }
    for (QWidget* parent : held)
        parent->setUpdatesEnabled(true);
    return true;
}
