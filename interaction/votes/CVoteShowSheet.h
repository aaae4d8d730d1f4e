#pragma once
// The answering wizard: one CPropPageVote per question, Next and Finish only
// (no Cancel, Help or Apply button). It runs modally, so Escape and the close
// box end it (IDCANCEL): a participant, the chairman above all, is never held
// in it while the meeting needs him. A vote that ends closes it with
// EndWizard, which ends the modal run through the sheet's own loop; its owner
// deletes it afterwards.

#include "CDialogBase.h"

#include <QPointer>

#include <string>
#include <vector>

class CPropPageVote;
class QStackedWidget;

class CVoteShowSheet : public CDialogBase
{
    Q_OBJECT
public:
    enum : int { IDC_PAGES = 1000, ID_WIZNEXT = 12324, ID_WIZFINISH = 12325 };
    // What DoModal returns when the vote's end closed the wizard.
    static constexpr int kEndedByVote = 3;

    CVoteShowSheet(const QString& caption = QString(), QWidget* parent = nullptr, int firstPage = 0);
    ~CVoteShowSheet() override;

    void SetVoteID(const std::string& voteId) { m_strVoteID = voteId; }
    const std::string& GetVoteID() const { return m_strVoteID; }

    // The sheet takes the page into its window (a child of the sheet).
    void AddPage(CPropPageVote* page);
    int GetPageCount() const;
    int GetActiveIndex() const;
    CPropPageVote* GetPage(int index) const;

    // Next (12324) and Finish (12325), as the buttons do.
    void PressNext();
    void PressFinish();
    // The vote ended: leave the modal run with kEndedByVote. Safe from any
    // handler the run dispatches; the owner deletes the sheet after the run.
    void EndWizard();

    void ApplyLanguage() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}

private:
    void SetActivePage(int index);
    QStackedWidget* Pages() const;

    std::string m_strVoteID;
    QString m_strCaption;
    int m_nFirstPage = 0;
};
