#pragma once
// The roll call's window (template 215), in two modes.
// Set-up (1): the chairman picks or types the reply time (whole seconds, 1
// or more); run modally by the top bar's roll-call command, after IDOK
// m_nSeconds holds it.
// Countdown (0): an attendee's window, opened modeless by the meeting window
// on the bus item "NamedMeetingUser" (so the media client's hand-over is
// never held while it is open); OK reports present through the answer
// callback, and the window closes by itself when the time is up.

#include "CDialogBase.h"
#include "CEvaLayout.h"

#include <functional>

class QComboBox;

class CNamedDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 215;
    enum : int {
        IDC_TITLE = 1307,
        IDC_NAMEDLIST = 1107,
    };
    enum : int { kCountdown = 0, kSetUp = 1 };
    static constexpr int kCountdownTimer = 1;

    explicit CNamedDlg(QWidget* parent = nullptr);
    ~CNamedDlg() override;

    // Before the window is created.
    void SetMode(int mode, int seconds);
    // Countdown: a later roll call while this window is open counts its
    // reply time from the start; the answer still to give goes to it.
    void RestartCountdown(int seconds);
    // Countdown: called once when the attendee presses OK.
    void SetAnswerSender(std::function<void()> answer) { m_answer = std::move(answer); }

    int Mode() const { return m_nMode; }
    QComboBox* NamedList() const;
    QString TitleText() const;

    int m_nSeconds = 0;

    // One countdown tick (timer 1); public for the tests' clock.
    void Tick();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(int id) override;
    void OnSize(int type, int cx, int cy) override;

private:
    CEvaLayout m_layout;
    int m_nMode = kSetUp;
    std::function<void()> m_answer;
};
