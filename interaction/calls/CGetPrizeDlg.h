#pragma once
// The host's prize-draw set-up (template 218): the participants with check
// boxes, names typed by hand, and the winners of this session. Start runs
// the draw window modally among the ticked rows; each winner is sent to
// everybody and leaves the candidates.

#include "CDialogBase.h"
#include "CPrizeDlg.h"
#include "CSignalReceiver.h"
#include "PrizeCandidateRows.h"

#include <QStringList>

#include <functional>

class QTreeWidget;

class CGetPrizeDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 218;
    enum : int {
        IDC_SELECT_ALL = 1069,
        IDC_SELECT_NONE = 1070,
        IDC_START = 1071,
        IDC_DELETE = 1072,
        IDC_ADD_NAMES = 1073,
        IDC_CANDIDATES = 1266,
        IDC_WINNERS = 1310,
    };
    static constexpr int kRowHeight = 23;

    explicit CGetPrizeDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CGetPrizeDlg() override;

    // Before the dialog opens, in the participant list's order.
    void AddParticipant(uint32_t id, const QString& name, int userType);
    // Replace the modal runs (tests and the test host drive them).
    void SetNameAsker(std::function<bool(QString& text)> asker) { m_askNames = std::move(asker); }
    void SetDrawRunner(std::function<void(CPrizeDlg& draw)> runner) { m_runDraw = std::move(runner); }

    const PrizeCandidateRows& Rows() const { return m_Rows; }
    QStringList WinnerNames() const { return m_Winners; }

    void OnSelectAll() { Tick(true); }
    void OnSelectNone() { Tick(false); }
    void OnDelete();
    void OnAddNames();
    void OnStart();
    // The draw window's winner.
    void OnWinner(PrizeCandidate winner);

protected:
    bool OnInitDialog() override;

private:
    void Tick(bool ticked);
    void ShowRows();

    IMeetingCore& m_core;
    QTreeWidget* m_pCandidates = nullptr;
    QTreeWidget* m_pWinners = nullptr;
    PrizeCandidateRows m_Rows;
    QStringList m_Winners;
    std::function<bool(QString&)> m_askNames;
    std::function<void(CPrizeDlg&)> m_runDraw;
    bool m_bFilling = false;
};
