#pragma once
// A roll call's result (template 217): one row per participant counted,
// whether each reported and was invited, and the counts below. The meeting
// window opens it modeless when the chairman's reply time is up; Close
// destroys it.

#include "CDialogBase.h"
#include "RollCallTally.h"

#include <QString>

class QTreeWidget;

class CNamedResultDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 217;
    enum : int {
        IDC_RESULTS = 1266,
        IDC_SUMMARY = 1362,
    };
    static constexpr int kRowHeight = 23;

    explicit CNamedResultDlg(QWidget* parent = nullptr);
    ~CNamedResultDlg() override;

    // The meeting's invited accounts (the related-user count), before UpdateSummary.
    void SetInvitedUserCount(int count) { m_nInvitedUsers = count; }
    void AddRow(const QString& name, bool reported, bool invited);
    // Empties the list and its counts, for the rows to be added again (an
    // answer came after the result showed).
    void ClearRows();
    void UpdateSummary();

    QTreeWidget* ResultList() const;
    QString SummaryText() const;
    const RollCallTally& Tally() const { return m_Tally; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    int m_nRow = 1;
    RollCallTally m_Tally;
    int m_nInvitedUsers = 0;
};
