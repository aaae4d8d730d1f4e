#pragma once

#include "CEva.h"
#include "CEvaWidget.h"

#include <string>
#include <vector>

class QWidget;

// Where one registered control goes in a layout pass.
struct EvaPlacement {
    bool placed = false;  // shown; an unplaced control is hidden
    bool moved = false;   // false when a coordinate or size came out negative
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The grid layout of a resizable dialog, driven by a layout text: column and
// row sizes are fixed, automatic ("A" or empty) or an equal share ("X") of what
// the fixed parts leave. The arithmetic is in ComputeLayout so it can be
// checked without windows; DoLayout applies it to the controls.
class CEvaLayout {
public:
    // The largest margin, gap or size in pixels a layout text may give, far
    // above any screen. A number beyond it (either sign) reads as a cell
    // without digits does: 0. Sums of many bands saturate at the int range.
    static constexpr int kMaxPixels = 1 << 20;

    void RemoveAllWidgets();
    void AddWidget(const std::string& name, QWidget* window);
    // A control known only by its size (tests, previews).
    void AddWidget(const std::string& name, int width, int height);
    void SetLayout(CEva layout);

    // Sizes and moves every registered control for a client area of
    // width x height; returns true once all moves are issued.
    bool DoLayout(int width, int height);
    // The same arithmetic without touching any window; one entry per widget in
    // registration order.
    std::vector<EvaPlacement> ComputeLayout(int width, int height);

    const std::vector<CEvaWidget>& Widgets() const { return m_widgets; }
    int GetFixedWidth() { Compile(); return m_fixedWidth; }
    int GetFixedHeight() { Compile(); return m_fixedHeight; }

private:
    void Compile();
    int FindWidget(const std::string& name) const;
    int AutoColumnWidth(int column) const;
    int AutoRowHeight(int row) const;
    const std::string& GridCell(int column, int row) const;
    int ColumnCount() const;
    int RowCount() const;
    void Distribute(int client, int fixed, const std::vector<int>& xList,
                    std::vector<int>& sizes, std::vector<int>& shifts) const;

    bool m_compiled = false;
    int m_marginX = 0;
    int m_marginY = 0;
    int m_gapX = 0;
    int m_gapY = 0;
    int m_fixedWidth = 0;
    int m_fixedHeight = 0;
    std::vector<int> m_columnPositions;
    std::vector<int> m_columnSizes;
    std::vector<int> m_columnShifts;
    std::vector<int> m_rowSizes;
    std::vector<int> m_rowPositions;
    std::vector<int> m_rowShifts;
    std::vector<int> m_xColumns;
    std::vector<int> m_xRows;
    std::vector<CEvaWidget> m_widgets;
    CEva m_layout;
};
