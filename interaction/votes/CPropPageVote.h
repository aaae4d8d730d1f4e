#pragma once
// One page of the answering wizard (template 107): the question, and radio
// buttons (single choice), check boxes (multiple choice) or an edit (open
// answer). Leaving the page checks the answer (VoteAnswerCheck) and reports it
// through m_sigAnswered; the last page's Finish also raises m_sigCommit.

#include "AMFVariant.h"
#include "BallotAnswer.h"
#include "BallotInfo.h"
#include "CDialogBase.h"
#include "CSignal.h"
#include "VoteAnswerCheck.h"

#include <string>
#include <vector>

class QAbstractButton;
class QTextEdit;

class CPropPageVote : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 107;
    enum : int { IDC_QUESTION = 1271, IDC_OPTION = 10001, IDC_OPEN_ANSWER = 10003 };

    CPropPageVote();
    ~CPropPageVote() override;

    void SetTheme(const BallotTheme& theme) { m_theme = theme; }
    void SetLastPage(bool last) { m_bLastPage = last; }
    bool IsLastPage() const { return m_bLastPage; }

    // The answer the controls hold now (letters in option order, or the text).
    BallotAnswer CollectAnswer() const;
    // Collect and check; a refused answer shows its message box.
    VoteAnswerCheck::Result CheckAnswer();

    // Next: -1 keeps the page (answer refused), 0 moves on after m_sigAnswered.
    int OnWizardNext();
    // Finish: false keeps the page; true after m_sigAnswered and m_sigCommit.
    bool OnWizardFinish();

    // The option controls in option order, and the open-answer edit (type 2).
    const std::vector<QAbstractButton*>& OptionControls() const { return m_options; }
    QTextEdit* OpenAnswerEdit() const { return m_pOpenAnswer; }

    CSignal1<AMFVariant> m_sigAnswered;
    CSignal0 m_sigCommit;

protected:
    bool OnInitDialog() override;
    // A page never closes by a key; the sheet's buttons move on.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void BuildTheme();

    BallotTheme m_theme;
    bool m_bLastPage = false;
    QTextEdit* m_pOpenAnswer = nullptr;
    std::vector<QAbstractButton*> m_options;
};
