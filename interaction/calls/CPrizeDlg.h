#pragma once
// The prize-draw window (template 219), in two modes.
// Host: run modally by the set-up dialog's start; the candidates' names
// cycle every 50 ms until 1071 stops on the name shown (m_sigWinner) or
// Cancel abandons the draw (the meeting core tells everybody).
// Attendee: opened modeless by the meeting window when a draw starts;
// both buttons stay grey until ShowResult, then 1071 closes it.

#include "CDialogBase.h"
#include "CSignal.h"
#include "PrizeCandidate.h"
#include "PrizeCycle.h"

#include <QString>

#include <functional>
#include <string>

class IMeetingCore;

class CPrizeDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 219;
    enum : int {
        IDC_NAME = 1057,
        IDC_STOP = 1071,
    };
    static constexpr int kCycleTimer = 1;
    static constexpr int kCyclePeriodMs = 50;

    explicit CPrizeDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CPrizeDlg() override;

    // Before the window is created; host by default.
    void SetHost(bool host) { m_bHost = host; }
    void SetDrawHost(bool host) { SetHost(host); }
    bool IsDrawHost() const { return m_bHost; }
    void AddCandidate(const PrizeCandidate& candidate) { m_Candidates.AddCandidate(candidate); }

    void ShowResult(const QString& text);
    QString ResultText() const { return m_strResult; }
    // The name on screen now (host: the candidate at the position).
    QString ShownName() const;
    bool IsRunning() const { return m_bRunning; }
    void ApplyLanguage() override;

    CSignal1<PrizeCandidate> m_sigWinner;

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void OnCancel() override;

private:
    void OnStop();

    IMeetingCore& m_core;
    PrizeCycle m_Candidates;
    bool m_bRunning = true;
    bool m_bHost = true;
    QString m_strResult;
};
