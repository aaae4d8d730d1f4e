#pragma once
// The telephone dial pad (template 251): modeless, created by the meeting
// window on the first call command and kept; the gateway's call states reach
// it through SetCallState.

#include "CDialogBase.h"

#include <QString>

class CMakeCallDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 251;
    enum : int {
        IDC_NUMBER_LABEL = 1600,
        IDC_NUMBER = 1601,
        IDC_STATE = 1602,
    };
    // Call states as the gateway reports them.
    enum : int { kCalling = 1, kHungUp = 2, kActive = 3 };

    explicit CMakeCallDlg(QWidget* parent = nullptr);
    ~CMakeCallDlg() override;

    void SetCallState(int state);
    int CallState() const { return m_nCallState; }
    QString StateText() const;
    void ApplyLanguage() override;
    // The text of a state; empty for 0 and unknown states.
    static QString TextOfState(int state);

protected:
    bool OnInitDialog() override;

private:
    int m_nCallState = 0;
};
