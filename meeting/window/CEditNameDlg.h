#pragma once
// The name dialog (template 223): the local participant edits the display
// name the others see. It only decides; the window applies and announces an
// accepted name. EditNameRule holds the decision.

#include "CDialogBase.h"

#include <QString>

class CEditNameDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 223;
    enum : int { IDC_NAME = 1336 };

    explicit CEditNameDlg(QWidget* parent = nullptr);
    ~CEditNameDlg() override;

    // After IDOK: the new display name, trimmed (and without control characters).
    QString m_strName;

    void OnNameChanged();
    void OnClickedOk();

protected:
    bool OnInitDialog() override;
    // Enter confirms as the OK button does, never around its check.
    void OnOK() override;
};
