#pragma once
// The vote page of the data area (template 153): the meeting's votes with
// their state, and for a participant who may operate votes the editor, start,
// stop (also by the time limit), delete, change, other vote and release; the
// result view shows meetingd's results page. The rules are plain classes
// (VoteButtonMatrix, VoteLayoutPieces, VoteListRow, VoteTime); the meeting is
// reached through IVotePageHost.

#include "AMFVariant.h"
#include "CCreateVoteDlg.h"
#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "VoteButtonMatrix.h"
#include "VoteGridRow.h"
#include "VoteListRow.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CListCtrlEx;
class IVotePageHost;
class QLabel;

class CVoteDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 153;
    enum : int {
        IDC_CREATE = 1021,
        IDC_DELETE = 1069,
        IDC_START = 1070,
        IDC_STOP = 1071,
        IDC_VIEW = 1072,
        IDC_CHANGE = 1073,
        IDC_CLOSE_RESULT = 1074,
        IDC_OTHER_VOTE = 1075,
        IDC_RELEASE = 1076,
        IDC_LIST = 1166,
        IDC_COUNTDOWN = 1193,
        IDC_RESULT = 1014,
    };
    static constexpr int TIMER_COUNTDOWN = 1;
    static constexpr int kRowHeight = 23;
    static constexpr int kColumnCount = 6;

    // Opens an address in the result view; by default a CExplorer_voteresult
    // made inside the view at its first use (tests give their own).
    using ResultNavigator = std::function<void(QWidget* view, const QString& url)>;
    // Runs the other-vote text dialog (CRecordAddrDlg mode 1); returns the
    // text to send (which may be empty), nothing when cancelled (tests give
    // their own).
    using OtherVoteDialog = std::function<std::optional<std::string>(QWidget* owner)>;

    explicit CVoteDlg(IVotePageHost& host, QWidget* parent = nullptr);
    ~CVoteDlg() override;

    void SetResultNavigator(ResultNavigator navigator) { m_navigator = std::move(navigator); }
    void SetOtherVoteDialog(OtherVoteDialog dialog) { m_otherVote = std::move(dialog); }

    void ApplyLanguage() override;
    void SetVoteRights(int operateMode, bool mayViewResults);
    void FillVoteList(const AMFVariant& votes);
    void EditVote(const AMFVariant& vote);
    void OnVoteDeleted(int voteId);
    void UpdateCountdown(int seconds, int voteId, bool ended);

    // The commands, as the buttons run them.
    void SelectRow(int index);
    void CreateVote();
    void StartVote();
    void StopVote();
    // One second of timer 1: the countdown text, and the time-out at 0.
    void CountdownTick();
    void OnVoteTimeout();
    void DeleteSelectedVote();
    void ChangeVote();
    void ShowResult();
    void CloseResult();
    void ReleaseResult();
    void OtherVote();

    // What the page shows, for tests and the test host.
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const VoteListRow& Row(int index) const { return m_rows[static_cast<size_t>(index)]; }
    int SelectedRow() const { return m_nSelected; }
    int SelectedStatus() const { return m_nSelectedStatus; }
    bool IsResultShown() const { return m_bResultShown; }
    int RemainingSeconds() const { return m_nRemaining; }
    QString CountdownText() const;
    VoteButtons EnabledButtons() const;
    const std::vector<std::string>& LayoutRows() const { return m_layoutRows; }
    CListCtrlEx* List() const;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void OnTimer(int id) override;
    // The list's client area took its size: the columns follow it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter and Escape never close the page.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void ApplyButtons(const VoteButtons& buttons);
    void RecalcLayout();
    // Each of the six columns one sixth of the list's client width.
    void FitColumns();
    void SetRowStatus(int index, int status);
    // Cells 2-5 of a row in the current language.
    void WriteWordedCells(int index);
    void RemoveRow(int index);
    void SetCountdownText(const QString& text);
    // The record of the selected row, null when nothing is selected.
    const VoteListRow* Selected() const;
    void ChangeStatus(int voteId, int status);

    IVotePageHost& m_host;
    CCreateVoteDlg m_CreateVoteDlg;
    int m_nRightsMode = 0;
    int m_nRemaining = 0;
    int m_nVoteID = 0;
    bool m_bMayViewResults = false;
    CEvaLayout m_Layout;
    CEva m_Eva;
    int m_nSelectedStatus = 0;
    bool m_bResultShown = false;

    std::vector<VoteListRow> m_rows;
    // The rows as the server sent them, to word them again after a language switch.
    std::vector<VoteGridRow> m_gridRows;
    int m_nSelected = -1;
    bool m_bFilling = false;
    std::vector<std::string> m_layoutRows;
    ResultNavigator m_navigator;
    OtherVoteDialog m_otherVote;
};
