#pragma once
// The chairman password entry (template 143): the top bar's apply-chairman
// command runs it modally; IDOK means a password was typed, readable in
// m_strPassword until the caller hashes and clears it.

#include "CDialogBase.h"

#include <QString>

class CChairManDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 143;
    enum : int {
        IDC_PASSWORD = 1055,
        IDC_PROMPT = 1059,
        IDC_SUBMIT = 1060,
        IDC_CANCEL = 1061,
    };

    explicit CChairManDlg(QWidget* parent = nullptr);
    ~CChairManDlg() override;

    void OnSubmit();
    void ApplyLanguage();

    QString m_strPassword;

protected:
    bool OnInitDialog() override;
};
