#pragma once
// The H.323 call window (template 256): modeless, created by the meeting
// window on the first H.323 command and kept; the gateway's call states
// reach it through SetCallState.

#include "CDialogBase.h"

#include <QString>

class CH323Dlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 256;
    enum : int {
        IDC_ADDRESS_LABEL = 1650,
        IDC_ADDRESS = 1651,
        IDC_STATE_TITLE = 1652,
        IDC_STATE = 1653,
    };
    // Call states as the gateway reports them.
    enum : int { kConnected = 0, kHungUp = 1, kRinging = 2 };

    explicit CH323Dlg(QWidget* parent = nullptr);
    ~CH323Dlg() override;

    void SetCallState(int state);
    // -1 before the first state.
    int CallState() const { return m_nCallState; }
    QString StateText() const;
    void ApplyLanguage() override;
    // The text of a state; empty for unknown states.
    static QString TextOfState(int state);

protected:
    bool OnInitDialog() override;

private:
    int m_nCallState = -1;
};
