#pragma once

#include "CListItemData.h"
#include "ListRowPainter.h"
#include "WindowMessage.h"

#include <QPointer>
#include <QTableWidget>

#include <vector>

class CSkinHeaderCtrl;

// What the list needs of a participant to refresh its rows: the meeting core
// fills it from its participant record.
struct ParticipantRowState {
    unsigned int userId = 0;
    int role = 0;
    QString nickname;
    QString feedback;
    std::vector<int> videoStatus;  // per camera index
    int audioStatus = 0;
    int controlStatus = 0;
    int operateStatus = 0;
    int cameraCount = 0;
};

// The participant and document lists: one column, every row painted from the
// CListItemData record its owner hangs on it.
class CMyListCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CMyListCtrl(QWidget* parent = nullptr);
    ~CMyListCtrl() override;

    void InitStyle();
    void SetItemHeightMode(int on);
    void SetHeaderFont(const QFont& font);
    void SetNotifyWindow(HWND owner) { m_owner = owner; }
    HWND GetNotifyWindow() const { return m_owner; }

    // The meeting's switches and the local participant, for painting.
    void SetLocalUserId(unsigned int userId) { m_context.localUserId = userId; }
    void SetMeetingFeatures(bool useAudio, bool useVideo, bool multiStream);

    // Rows: the record stays owned by the caller.
    int InsertRow(int row, CListItemData* data);
    CListItemData* GetItemData(int row) const;
    void SetItemData(int row, CListItemData* data);
    // The row's record and text at once (one change of the table, not two).
    void SetRow(int row, CListItemData* data, const QString& text);

    int FindItem(unsigned int userId, int cameraIndex) const;
    void UpdateUserItem(const ParticipantRowState& participant, int cameraIndex);
    // The same for an owner that knows the row (-1: none), sparing the search.
    void UpdateUserItemAt(int row, const ParticipantRowState& participant, int cameraIndex);
    void SetKindState(int controlStatus);
    void MarkCurrentItem(int fileId, int page);
    void GetOpenButtonRect(const QRect& item, QRect& out) const { out = ListRowPainter::OpenButtonRect(item); }
    void GetDeleteButtonRect(const QRect& item, QRect& out) const { out = ListRowPainter::DeleteButtonRect(item); }

    int GetHoverRow() const { return m_hoverRow; }
    // The answer to an item-measure request: 100 and 50 in turn (shared by all
    // lists) while the custom height is on, 0 (the platform's) when off.
    int MeasureItemHeight() const;
    QRect RowRect(int row) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class MyListRowDelegate;
    void SetHoverRow(int row);
    void RedrawRow(int row);

    CSkinHeaderCtrl* m_header = nullptr;
    int m_hoverRow = -1;
    QPointer<QObject> m_owner;
    int m_customHeight = 0;
    bool m_multiStream = false;
    ListRowContext m_context;
};
