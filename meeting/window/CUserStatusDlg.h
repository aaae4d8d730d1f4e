#pragma once
// The chairman's user status list (template 248): the meeting's invited
// accounts, present or not, and the present participants who were not
// invited. Read once when it opens; it changes nothing.

#include "CDialogBase.h"

#include <QString>

class CListCtrlEx;

class CUserStatusDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 248;
    enum : int { IDC_RELATED = 1363, IDC_OTHERS = 1364 };
    static constexpr int kRowHeight = 23;

    explicit CUserStatusDlg(QWidget* parent = nullptr);
    ~CUserStatusDlg() override;

    CListCtrlEx* RelatedList() const;
    CListCtrlEx* OthersList() const;
    // A cell's text as the skin draws it.
    static QString CellText(CListCtrlEx* list, int row, int column);

protected:
    bool OnInitDialog() override;

private:
    void Fill();
};
