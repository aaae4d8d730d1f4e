#pragma once
// The small modal window in which a participant types a question (ask mode)
// or the answer to a selected question (answer mode, the question shown
// read-only above the input box, each box under a label). OK stays grey
// while nothing is typed. It sends nothing: after IDOK the caller reads
// m_strResult.

#include "CDialogBase.h"
#include "CEvaLayout.h"

#include <string>
#include <vector>

class QTextEdit;

class CQuestionDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 158;
    enum : int {
        IDC_QUESTION = 1198,
        IDC_INPUT = 1200,
        IDC_OK = 1201,
        IDC_CANCEL = 1202,
        IDC_QUESTION_LABEL = 1203,
        IDC_INPUT_LABEL = 1204,
    };

    explicit CQuestionDlg(QWidget* parent = nullptr);
    ~CQuestionDlg() override;

    // Before DoModal: false with an empty text to ask; true with
    // "<name> : question" to answer.
    void SetMode(bool answer, const QString& question);
    bool IsAnswerMode() const { return m_bAnswer; }

    QTextEdit* InputBox() const;
    QTextEdit* QuestionBox() const;
    // The layout rows of a mode; buttonWidth is what the longer caption needs.
    static std::vector<std::string> LayoutRows(bool answer, int buttonWidth = 60);

    // The input box's text once OK closed the window.
    QString m_strResult;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnSize(int type, int cx, int cy) override;

private:
    void EnableOk();

    CEvaLayout m_layout;
    QString m_strQuestion;
    bool m_bAnswer = false;
};
