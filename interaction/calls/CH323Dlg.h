#pragma once
// The H.323 call window (template 256): modeless, created by the meeting
// window on the first H.323 command and kept, captioned as that command.
// Its button calls the address through the meeting server's H.323 gateway,
// and hangs up while the call rings or is connected; the gateway's states
// reach it through SetCallState.

#include "CDialogBase.h"
#include "H323Call.h"

#include <QString>

class IMeetingCore;

class CH323Dlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 256;
    enum : int {
        IDC_STATE_TITLE = 1403,
        IDC_STATE = 1401,
        IDC_ADDRESS_LABEL = 1285,
        IDC_ADDRESS = 1400,
    };
    // Call states as the gateway reports them.
    enum : int { kConnected = H323Call::kConnected, kHungUp = H323Call::kHungUp, kRinging = H323Call::kRinging };

    explicit CH323Dlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CH323Dlg() override;

    void SetCallState(int state);
    // -1 before the first state.
    int CallState() const { return m_nCallState; }
    bool InCall() const { return m_Call.InCall(); }
    QString StateText() const;
    void ApplyLanguage() override;
    // The text of a state; empty for unknown states.
    static QString TextOfState(int state);

protected:
    bool OnInitDialog() override;
    // Button 1 calls or hangs up (and says which it does next); the window stays open.
    void OnOK() override;

private:
    void ShowButton();

    IMeetingCore& m_core;
    H323Call m_Call;
    int m_nCallState = -1;
};
