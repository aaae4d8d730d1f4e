#pragma once
// The meetings a logged-in user may enter: a skinned list with name, number,
// participant count and a join link per row, a search box and a refresh
// button. A join link ends the list; the login dialog reads m_nMeetingID.

#include "AMFVariant.h"
#include "CDialogBase.h"

class CListCtrlEx;

class CMeetListDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 253;
    enum : int {
        IDC_REFRESH = 1069,
        IDC_SEARCH_TEXT = 1035,
        IDC_SEARCH = 1388,
        IDC_MEETINGS = 1387,
    };

    explicit CMeetListDlg(QWidget* parent = nullptr);
    ~CMeetListDlg() override;

    void SetLoginUser(const AMFVariant& loginUser);

    unsigned int m_nMeetingID = 0;
    AMFVariant m_varQuery;
    AMFVariant m_varGrid;

    CListCtrlEx* MeetingList() const;
    void ApplyLanguage() override;

    void OnBnClickedRefresh();
    void OnBnClickedSearch();
    // Shows the rows of a meeting-grid result and keeps it for the search.
    void FillList(const AMFVariant& result);

protected:
    bool OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddMeetingRow(const AMFVariant& row);
    // Widens the name column to the longest name (MeetingGrid::ColumnWidths).
    void FitColumns();
    void OnJoinLink(int row);
};
