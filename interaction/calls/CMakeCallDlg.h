#pragma once
// The telephone dial pad (template 251): modeless, created by the meeting
// window on the first call command and kept. The keypad types the number,
// the call button dials through the meeting server's telephone gateway or
// hangs up, and the gateway's states reach it through SetCallState.

#include "CDialogBase.h"
#include "PhoneCall.h"

#include <QString>

class IMeetingCore;

class CMakeCallDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 251;
    enum : int {
        IDC_ROLES = 1389,
        IDC_STATE = 1366,
        IDC_NUMBER_LABEL = 1368,
        IDC_NUMBER = 1367,
        IDC_NICKNAME_LABEL = 1369,
        IDC_NICKNAME = 1147,
        IDC_KEY_1 = 1069, // 1069-1077: "1" to "9"
        IDC_KEY_0 = 1078,
        IDC_BACK = 1079,
        IDC_CALL = 1080,
    };
    // Call states as the gateway reports them.
    enum : int { kCalling = 1, kHungUp = 2, kActive = 3 };

    explicit CMakeCallDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CMakeCallDlg() override;

    void SetCallState(int state);
    int CallState() const { return m_nCallState; }
    bool InCall() const { return m_Call.InCall(); }
    QString StateText() const;
    void ApplyLanguage() override;
    // The text of a state; empty for 0 and unknown states.
    static QString TextOfState(int state);

    void OnKey(int id);
    void OnCallButton();

protected:
    bool OnInitDialog() override;

private:
    void SetStatus(const QString& text);
    void ShowCallButton();

    IMeetingCore& m_core;
    PhoneCall m_Call;
    int m_nCallState = 0;
};
