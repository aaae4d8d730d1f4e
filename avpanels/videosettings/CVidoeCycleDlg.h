#pragma once
// The video-cycle settings (template 101, modal): how many videos each
// cycling step shows, the seconds between steps and whether the own camera
// takes part. It only returns its choices; the meeting window acts on them.

#include "CDialogBase.h"

class CVidoeCycleDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 101;
    enum : int {
        IDC_WINDOW_COUNT = 1083,
        IDC_INTERVAL = 1085,
        IDC_INCLUDE_SELF = 1087,
        IDC_GROUP = 1089,
        IDC_WINDOW_LABEL = 1090,
        IDC_INTERVAL_LABEL = 1091,
        IDC_OK = 1093,
        IDC_CANCEL = 1094,
        IDC_WINDOW_SPIN = 1095,
        IDC_INTERVAL_SPIN = 1096,
    };

    explicit CVidoeCycleDlg(QWidget* parent = nullptr);
    ~CVidoeCycleDlg() override;

    void ApplyLanguage() override;

    // Valid after IDOK.
    int m_nWindowCount = 1;
    int m_nInterval = 10;
    bool m_bIncludeSelf = false;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
