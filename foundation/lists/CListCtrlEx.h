#pragma once

#include "AMFVariant.h"
#include "WindowMessage.h"

#include <QTableWidget>

#include <map>
#include <utility>

constexpr UINT WM_LISTEX_DOWNFILE = WM_USER + 2602;
constexpr UINT WM_LISTEX_DELETEFILE = WM_USER + 2603;
constexpr UINT WM_LISTEX_DELETEUPFILE = WM_USER + 2604;
// Sent (synchronously): wParam the list, lParam a ListExCheckInfo that lives
// only for the call.
constexpr UINT WM_LISTEX_CHECKCHANGED = WM_USER + 2605;

struct ListExCheckInfo {
    int row = 0;
    int column = 0;
    AMFVariant rights;  // "bSpeakerAllow", "bGuestAllow", "bAuditAllow": 2 ticked, 0 clear
    int flag = 1;
};

// A report list whose cells can carry check boxes and link items drawn by the
// skin kit. Link clicks are posted to the parent; check clicks are sent with
// the row's three right flags.
class CListCtrlEx : public QTableWidget {
    Q_OBJECT
public:
    explicit CListCtrlEx(QWidget* parent = nullptr);

    void SetCheckColumns(int columnCount, int ignored, bool enable);
    void SetCellCheck(int row, int column, int ticked);
    void SetCellEnabled(int row, int column, int enabled);
    // 2 when ticked, 0 when not.
    int IsCellChecked(int row, int column);
    int IsCellEnabled(int row, int column);
    bool GetCellRect(int row, int column, QRect& rect) const;
    void SetColumnText(int column, const QString& text);

    // The 16 x 16 check box of a cell rectangle.
    static QRect CheckBoxRect(const QRect& cell) { return QRect(cell.left() + 17, cell.top() + 4, 16, 16); }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct CellState {
        bool enabled = true;
        bool ticked = false;
    };

    CellState& State(int row, int column);
    void ShowCheckImage(int row, int column, const CellState& state, bool byEnabled);
    void OnRowsInserted(int first, int last);
    void OnRowsRemoved(int first, int last);

    bool m_checkCells = false;
    int m_columnCount = 0;
    std::map<std::pair<int, int>, CellState> m_cells;
};
