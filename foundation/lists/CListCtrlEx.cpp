/*
 * Keeps an enabled and a ticked state for table cells in a map beside Qt's own items, and hands
 * the matching picture to the skin kit on each change. The model's row signals rekey that map so
 * that states follow their rows. A left press on an enabled box flips it and reports to the
 * parent, while skin item events arrive through event() and go on as posted messages.
 * SetCheckColumns has to come before clicks can work, because it switches them on and sets how
 * many columns are hit-tested.
 */
#include "CListCtrlEx.h"

#include "SkinKit.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <array>

namespace {

struct LinkEvent {
    const char16_t* name;
    UINT message;
};

constexpr std::array<LinkEvent, 3> kLinkEvents = {{
    {u"downfile", WM_LISTEX_DOWNFILE},
    {u"deletefile", WM_LISTEX_DELETEFILE},
    {u"deleteupfile", WM_LISTEX_DELETEUPFILE},
}};

struct CheckImage {
    bool enabled;
    bool ticked;
    const char* image;
};

constexpr std::array<CheckImage, 4> kCheckImages = {{
    {true, true, "stardard.checkbtn.tick.hot"},
    {true, false, "stardard.checkbtn.hot"},
    {false, true, "stardard.checkbtn.tick.hot1"},
    {false, false, "stardard.checkbtn.hot1"},
}};

} // namespace

CListCtrlEx::CListCtrlEx(QWidget* parent)
    : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    setShowGrid(false);
    dsSkinWindow(this, SKIN_LISTCTRL, QString(), 0);
    // A cell's state belongs to its row: it moves when rows above it come and go.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { OnRowsInserted(first, last); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { OnRowsRemoved(first, last); });
}

void CListCtrlEx::SetCheckColumns(int columnCount, int, bool enable)
{
    m_columnCount = columnCount;
    m_checkCells = enable;
}

// The map is filled on first use, with a default state for each counted cell. A key missing later
// is added by the lookup itself, so even a read such as IsCellChecked can grow the map. The
// reference must not be held across a row insertion or removal, since both replace the map.
CListCtrlEx::CellState& CListCtrlEx::State(int row, int column)
{
    if (m_cells.empty()) {
        for (int r = 0; r < rowCount(); ++r) {
            for (int c = 0; c < m_columnCount; ++c)
                m_cells[{r, c}] = CellState{};
        }
    }
    return m_cells[{row, column}];
}

void CListCtrlEx::OnRowsInserted(int first, int last)
{
    // Nothing has been stored yet, and State will seed the new rows along with the others.
    if (m_cells.empty())
        return;
    const int count = last - first + 1;
    // A second map is built because shifting keys in place could overwrite states not yet moved.
    // Inserting rows 2 to 3 gives a count of 2: the state of row 2 goes to row 4, and rows 2 and 3
    // start enabled and clear.
    std::map<std::pair<int, int>, CellState> moved;
    for (const auto& [key, state] : m_cells) {
        auto [row, column] = key;
        moved[{row >= first ? row + count : row, column}] = state;
    }
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < m_columnCount; ++column)
            moved[{row, column}] = CellState{};
    }
    m_cells = std::move(moved);
}

// States of the removed rows are dropped and later ones close the gap: removing rows 1 to 2 turns
// row 3 into row 1, while row 0 keeps its key.
void CListCtrlEx::OnRowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    std::map<std::pair<int, int>, CellState> moved;
    for (const auto& [key, state] : m_cells) {
        auto [row, column] = key;
        if (row >= first && row <= last)
            continue;
        moved[{row > last ? row - count : row, column}] = state;
    }
    m_cells = std::move(moved);
}

// With byEnabled false the tick alone picks the picture, from the two enabled entries. The table
// holds each pairing of the two flags once, so one entry matches.
void CListCtrlEx::ShowCheckImage(int row, int column, const CellState& state, bool byEnabled)
{
    const bool enabled = byEnabled ? state.enabled : true;
    for (const CheckImage& entry : kCheckImages) {
        if (entry.enabled == enabled && entry.ticked == state.ticked) {
            dsSetDrawItemValueEx(this, row, column, QStringLiteral("checkimage"), QString::fromLatin1(entry.image), 1);
            return;
        }
    }
}

void CListCtrlEx::SetCellCheck(int row, int column, int ticked)
{
    CellState& state = State(row, column);
    state.ticked = ticked != 0;
    ShowCheckImage(row, column, state, false);
}

void CListCtrlEx::SetCellEnabled(int row, int column, int enabled)
{
    CellState& state = State(row, column);
    state.enabled = enabled != 0;
    ShowCheckImage(row, column, state, true);
}

int CListCtrlEx::IsCellChecked(int row, int column) { return State(row, column).ticked ? 2 : 0; }

int CListCtrlEx::IsCellEnabled(int row, int column) { return State(row, column).enabled ? 1 : 0; }

bool CListCtrlEx::GetCellRect(int row, int column, QRect& rect) const
{
    QModelIndex index = model()->index(row, column);
    if (!index.isValid())
        return false;
    rect = visualRect(index);
    // Column 0 is made to end just before column 1: if that starts at x 80, the right edge becomes
    // 79.
    if (column == 0 && m_columnCount > 1) {
        QRect next = visualRect(model()->index(row, 1));
        rect.setRight(next.left() - 1);
    }
    return rect.isValid();
}

void CListCtrlEx::SetColumnText(int column, const QString& text)
{
    QTableWidgetItem* header = horizontalHeaderItem(column);
    if (!header) {
        header = new QTableWidgetItem;
        setHorizontalHeaderItem(column, header);
    }
    header->setText(text.left(511));
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the row selection is already up to date when the parent hears
    // of the click.
    QTableWidget::mousePressEvent(event);
    if (!m_checkCells || event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    if (row < 0 || row >= rowCount())
        return;
    int column = -1;
    QRect cell;
    for (int c = 0; c < m_columnCount; ++c) {
        QRect candidate;
        if (GetCellRect(row, c, candidate) && candidate.contains(point)) {
            column = c;
            cell = candidate;
            break;
        }
    }
    if (column < 0 || !IsCellEnabled(row, column))
        return;
    // Only the box reacts, not the whole cell: in a cell at 0,0 it covers x 17 to 32 and y 4 to
    // 19.
    if (!CheckBoxRect(cell).contains(point))
        return;
    SetCellCheck(row, column, State(row, column).ticked ? 0 : 1);

    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Filled after the toggle, so the parent reads the new state. Columns 1 to 3 are reported
    // whichever column was clicked.
    ListExCheckInfo info;
    info.row = row;
    info.column = column;
    info.rights["bSpeakerAllow"] = IsCellChecked(row, 1);
    info.rights["bGuestAllow"] = IsCellChecked(row, 2);
    info.rights["bAuditAllow"] = IsCellChecked(row, 3);
    info.flag = 1;
    SendMessage(parent, WM_LISTEX_CHECKCHANGED, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&info));
}

bool CListCtrlEx::event(QEvent* event)
{
    if (event->type() != WindowMessageEvent::EventType())
        return QTableWidget::event(event);
    auto* message = static_cast<WindowMessageEvent*>(event);
    if (message->Message() != WM_SKIN_ITEMEVENT || message->LParam() == 0)
        return QTableWidget::event(event);
    auto* record = reinterpret_cast<SkinItemEvent*>(message->LParam());
    if (record->kind != 1)
        return QTableWidget::event(event);
    const QString name = record->name ? QString::fromUtf16(record->name) : QString();
    // The row sits above the low 16 bits of the item value: 0x50002 gives row 5.
    const int row = static_cast<int>(record->item >> 16);
    for (const LinkEvent& link : kLinkEvents) {
        if (name == QString::fromUtf16(link.name)) {
            PostMessage(parentWidget(), link.message, static_cast<WPARAM>(row), 0);
            break;
        }
    }
    // The event counts as handled even when no link name matched; in that case nothing is posted.
    record->handled = 1;
    message->SetResult(0);
    return true;
}
