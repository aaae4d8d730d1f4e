/*
 * Shows rows that are painted from records owned elsewhere; a row stores only the record's address
 * as item data. The update methods write into those records and request a repaint, and the
 * delegate reads them again when the paint comes. A record must therefore outlive its row's use of
 * it, or be replaced through SetItemData or SetRow first. Mouse events keep the hovered row, which
 * the delegate combines with the list's shared paint context.
 */
#include "CMyListCtrl.h"

#include "CSkinHeaderCtrl.h"
#include "SkinKit.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kRowHeight = 24;

bool g_heightToggle = false;

} // namespace

// Paints a row from its record over the platform's own painting; rows
// without a record are left to the platform.
class MyListRowDelegate : public QStyledItemDelegate {
public:
    explicit MyListRowDelegate(CMyListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CListItemData* data = m_list->GetItemData(index.row());
        if (!data) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // A copy, so that one row's hover and selection flags do not stay in the list's shared
        // context.
        ListRowContext context = m_list->m_context;
        context.hover = index.row() == m_list->m_hoverRow;
        context.selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(ColorrefToQColor(dsGetColor(QStringLiteral("text.normal"))));
        if (!ListRowPainter::PaintRow(*painter, option.rect, *data, context)) {
            // The painter is restored before falling back, so the platform's painting does not
            // inherit the pen set above.
            painter->restore();
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->restore();
    }

private:
    CMyListCtrl* m_list;
};

CMyListCtrl::CMyListCtrl(QWidget* parent)
    : QTableWidget(parent)
{
    setColumnCount(1);
    m_header = new CSkinHeaderCtrl(this);
    setHorizontalHeader(m_header);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, move events arrive only while a button is held, and the hover row would
    // not follow the pointer.
    setMouseTracking(true);
    setItemDelegate(new MyListRowDelegate(this));
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, ColorrefToQColor(dsGetColor(QStringLiteral("userlist_bg"))));
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
}

CMyListCtrl::~CMyListCtrl() = default;

void CMyListCtrl::InitStyle()
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The 100 serves only as a non-zero switch here; the heights themselves come from
    // MeasureItemHeight.
    SetItemHeightMode(100);
}

void CMyListCtrl::SetItemHeightMode(int on)
{
    m_customHeight = on;
}

int CMyListCtrl::MeasureItemHeight() const
{
    if (!m_customHeight)
        return 0;
    const int height = g_heightToggle ? 50 : 100;
    // Each call made while the custom height is on uses up a turn, in spite of the const. Calls
    // made while it is off return earlier and leave the turn as it was.
    g_heightToggle = !g_heightToggle;
    return height;
}

void CMyListCtrl::SetHeaderFont(const QFont& font)
{
    m_header->setFont(font);
    m_header->viewport()->update();
}

void CMyListCtrl::SetMeetingFeatures(bool useAudio, bool useVideo, bool multiStream)
{
    m_context.useAudio = useAudio;
    m_context.useVideo = useVideo;
    m_multiStream = multiStream;
    viewport()->update();
}

int CMyListCtrl::InsertRow(int row, CListItemData* data)
{
    // Out-of-range positions are pulled to the nearest end: 99 in a list of three rows becomes 3
    // and appends, and -5 becomes 0. Callers should use the returned row, not the one they passed.
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    SetRow(row, data, data ? (data->kind == CListItemData::kDocumentRow ? data->documentName : data->name) : QString());
    return row;
}

// Returns null for a row without an item and also for an item whose role was never set, since an
// empty variant converts to 0.
CListItemData* CMyListCtrl::GetItemData(int row) const
{
    QTableWidgetItem* cell = item(row, 0);
    if (!cell)
        return nullptr;
    return reinterpret_cast<CListItemData*>(cell->data(kDataRole).value<quintptr>());
}

void CMyListCtrl::SetItemData(int row, CListItemData* data)
{
    QTableWidgetItem* cell = item(row, 0);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, 0, cell);
    }
    cell->setData(kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

void CMyListCtrl::SetRow(int row, CListItemData* data, const QString& text)
{
    const QVariant pointer = QVariant::fromValue(reinterpret_cast<quintptr>(data));
    if (QTableWidgetItem* cell = item(row, 0)) {
        cell->setData(kDataRole, pointer);
        if (cell->text() != text)
            cell->setText(text);
        return;
    }
    // Filled before the table holds it, so the table hears of it once.
    auto* cell = new QTableWidgetItem(text);
    cell->setData(kDataRole, pointer);
    setItem(row, 0, cell);
}

// Returns the first match, or -1, which UpdateUserItemAt accepts as "no row".
int CMyListCtrl::FindItem(unsigned int userId, int cameraIndex) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const CListItemData* data = GetItemData(row);
        if (data && data->userId == userId && data->cameraIndex == cameraIndex)
            return row;
    }
    return -1;
}

void CMyListCtrl::UpdateUserItem(const ParticipantRowState& participant, int cameraIndex)
{
    UpdateUserItemAt(FindItem(participant.userId, cameraIndex), participant, cameraIndex);
}

void CMyListCtrl::UpdateUserItemAt(int row, const ParticipantRowState& participant, int cameraIndex)
{
    CListItemData* data = row < 0 ? nullptr : GetItemData(row);
    // The row number may be out of date, so the record must still belong to this participant and
    // camera; otherwise nothing is changed.
    if (!data || data->userId != participant.userId || data->cameraIndex != cameraIndex)
        return;
    // A camera without an entry in the status list counts as 0.
    auto video = [&participant](int camera) {
        return camera >= 0 && camera < static_cast<int>(participant.videoStatus.size())
                   ? participant.videoStatus[static_cast<size_t>(camera)]
                   : 0;
    };
    auto statuses = [&](CListItemData& record, int camera) {
        record.videoStatus = video(camera);
        record.audioStatus = participant.audioStatus;
        record.controlStatus = participant.controlStatus;
        record.operateStatus = participant.operateStatus;
    };
    data->userType = participant.role;
    if (cameraIndex == 0) {
        data->name = participant.nickname;
        data->feedback = participant.feedback;
    }
    statuses(*data, cameraIndex);

    // With several streams, the camera 0 row also refreshes the camera rows that follow it. For
    // row 4 and a cameraCount of 3, rows 5 and 6 are visited and become cameras 1 and 2. A row of
    // another user is skipped without using up a camera number.
    int n = 0;
    if (m_multiStream && cameraIndex == 0) {
        n = participant.cameraCount;
        int camera = 1;
        for (int next = row + 1; next <= row + n - 1 && next < rowCount(); ++next) {
            CListItemData* cameraRow = GetItemData(next);
            if (!cameraRow || cameraRow->userId != participant.userId)
                continue;
            cameraRow->userType = participant.role;
            cameraRow->cameraIndex = camera;
            statuses(*cameraRow, camera);
            ++camera;
        }
    }
    // With n at 0 only the row itself is redrawn; in the example above it is rows 4 to 7, as far
    // as they exist.
    for (int redraw = row; redraw <= row + n && redraw < rowCount(); ++redraw)
        RedrawRow(redraw);
}

void CMyListCtrl::SetKindState(int controlStatus)
{
    for (int row = 0; row < rowCount(); ++row) {
        CListItemData* data = GetItemData(row);
        // Participant rows use the same field for who holds or asks for control, so only document
        // rows may take this value.
        if (data && data->kind == CListItemData::kDocumentRow)
            data->controlStatus = controlStatus;
    }
    viewport()->update();
}

void CMyListCtrl::MarkCurrentItem(int fileId, int page)
{
    for (int row = 0; row < rowCount(); ++row) {
        CListItemData* data = GetItemData(row);
        if (!data)
            continue;
        // Setting the flag on every record also clears the former current row in the same pass;
        // that row keeps its last page.
        data->current = data->fileId == fileId;
        if (data->current)
            data->currentPage = page;
    }
    viewport()->update();
}

QRect CMyListCtrl::RowRect(int row) const
{
    return visualRect(model()->index(row, 0));
}

void CMyListCtrl::RedrawRow(int row)
{
    // The range check lets SetHoverRow pass -1 for "no row".
    if (row >= 0 && row < rowCount())
        viewport()->update(RowRect(row));
}

void CMyListCtrl::SetHoverRow(int row)
{
    // Mouse moves within one row end here and cause no repaint.
    if (row == m_hoverRow)
        return;
    const int former = m_hoverRow;
    // Stored before the redraws are requested, so that painting the former row no longer finds it
    // hovered.
    m_hoverRow = row;
    RedrawRow(former);
    RedrawRow(row);
}

void CMyListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QRect client = viewport()->rect();
    // A margin at the edges counts as outside: in a viewport 200 wide, x from 4 to 196 is inside.
    // This ends the hover near the border even before a leave event comes.
    const bool inside = point.x() > client.left() + 3 && point.x() < client.right() + 1 - 3 &&
                        point.y() > client.top() + 3 && point.y() < client.bottom() + 1 - 3;
    SetHoverRow(inside ? rowAt(point.y()) : -1);
    QTableWidget::mouseMoveEvent(event);
}

void CMyListCtrl::leaveEvent(QEvent* event)
{
    SetHoverRow(-1);
    QTableWidget::leaveEvent(event);
}

void CMyListCtrl::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // Column 0 always spans the client width.
    setColumnWidth(0, viewport()->width());
}
