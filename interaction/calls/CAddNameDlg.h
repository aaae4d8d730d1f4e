#pragma once
// Names typed by hand for the prize draw (template 227), one per line.

#include "CDialogBase.h"

#include <QString>

class CAddNameDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 227;
    enum : int {
        IDC_NAMES = 1336,
        IDC_TEXT = 1342,
        IDC_OK = 1060,
        IDC_CANCEL = 1061,
    };

    explicit CAddNameDlg(QWidget* parent = nullptr);
    ~CAddNameDlg() override;

    // After IDOK: the typed text.
    QString m_strText;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
