#pragma once
// The about box the meeting window's system menu opens: the program's icon,
// name and version. Its texts are fixed, as the template carries them.

#include "CDialogBase.h"

#include <QString>

class CAboutDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 100;
    enum : int {
        IDC_ICON = 1000,
        IDC_VERSION = 1001,
        IDC_COPYRIGHT = 1002,
    };

    explicit CAboutDlg(QWidget* parent = nullptr);

    // "Tessaly, Version <major.minor>".
    static QString VersionText();

protected:
    bool OnInitDialog() override;
};
