#pragma once
// The user picker (template 203): pick one other participant of the meeting;
// the local participant and audit participants are not offered. The list is
// filled once, when the dialog opens.

#include "CDialogBase.h"

#include <cstdint>

class CListCtrlEx;

class CSelectUserDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 203;
    enum : int { IDC_USERS = 1266, IDC_SELECT = 1060, IDC_CANCEL_SELECT = 1061 };
    static constexpr int kRowHeight = 23;

    explicit CSelectUserDlg(QWidget* parent = nullptr);
    ~CSelectUserDlg() override;

    // Valid after the dialog ended with IDOK (a participant who left since
    // is still returned; the caller decides).
    uint32_t m_nSelectedUserID = 0;

    CListCtrlEx* List() const;
    int RowCount() const;
    QString RowName(int row) const;
    uint32_t RowUserId(int row) const;
    bool SelectEnabled() const;
    void OnSelect();

protected:
    bool OnInitDialog() override;

private:
    void FillList();
    void OnSelectionChanged();
};
