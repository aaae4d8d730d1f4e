/*
 * Turns one vote question into controls and reads those controls back as an answer. The theme has
 * to be set before the dialog is initialised, because OnInitDialog builds the controls from it
 * once and nothing rebuilds them later. Next and Finish both go through CheckAnswer, which
 * collects and judges the answer and shows a message when it is refused. Only an accepted answer
 * is collected again and emitted, and Finish then emits the commit signal after it.
 */
#include "CPropPageVote.h"

#include "LanguageTexts.h"
#include "SkinKit.h"
#include "VoteOptions.h"
#include "VoteThemeType.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTextEdit>

#include <array>

namespace {

using K = DialogControlKind;
using D = CPropPageVote;

constexpr std::array kControls = {
    DialogControl{D::IDC_QUESTION, K::Static, 7, 3, 250, 18},
};

const DialogTemplate kTemplate{D::IDD, 271, 200, "宋体", 9, kControls, ""};

// Positions in pixels, as the page places its controls itself.
constexpr int kLeft = 12;
constexpr int kRight = 400;
constexpr int kFirstTop = 35;
constexpr int kOptionHeight = 15;
constexpr int kOptionGap = 10;
constexpr int kOpenBottom = 275;

} // namespace

CPropPageVote::CPropPageVote() : CDialogBase(kTemplate, nullptr) {}

CPropPageVote::~CPropPageVote() = default;

bool CPropPageVote::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 1);
    if (auto* question = GetControl<QLabel>(IDC_QUESTION)) {
        question->setGeometry(kLeft, 5, 390, 29);
        question->setWordWrap(true);
    }
    BuildTheme();
    return true;
}

void CPropPageVote::BuildTheme()
{
    if (auto* question = GetControl<QLabel>(IDC_QUESTION))
        question->setText(QString::fromStdString(m_theme.name));
    if (m_theme.type == VoteThemeType::kOpenAnswer) {
        m_pOpenAnswer = new QTextEdit(this);
        SetDlgCtrlID(m_pOpenAnswer, IDC_OPEN_ANSWER);
        // Pasted formatting is dropped, which matches CollectAnswer reading the text back as plain
        // text.
        m_pOpenAnswer->setAcceptRichText(false);
        m_pOpenAnswer->setGeometry(kLeft, kFirstTop, kRight - kLeft, kOpenBottom - kFirstTop);
        dsSkinWindow(m_pOpenAnswer, 107, QString(), 1);
        m_pOpenAnswer->show();
        return;
    }
    // For a type that is none of the three, the page shows just the question and m_options stays
    // empty.
    if (m_theme.type != VoteThemeType::kSingleChoice && m_theme.type != VoteThemeType::kMultipleChoice)
        return;
    // Radio buttons of one page are one group whatever their ids.
    auto* group = new QButtonGroup(this);
    group->setExclusive(m_theme.type == VoteThemeType::kSingleChoice);
    int top = kFirstTop;
    for (const std::string& option : VoteOptions::Split(m_theme.solution)) {
        const QString text = QString::fromStdString(option);
        QAbstractButton* control = nullptr;
        if (m_theme.type == VoteThemeType::kMultipleChoice) {
            control = new QCheckBox(text, this);
            dsSkinWindow(control, 104, QStringLiteral("checkme.button"), 1);
        } else {
            control = new QRadioButton(text, this);
            dsSkinWindow(control, 105, QString(), 1);
        }
        // The options share one id, so a lookup by id cannot tell them apart; their position in
        // m_options does.
        SetDlgCtrlID(control, IDC_OPTION);
        control->setGeometry(kLeft, top, kRight - kLeft, kOptionHeight);
        control->show();
        group->addButton(control);
        m_options.push_back(control);
        // With 15 pixels of height and a gap of 10, the options start at 35, 60, 85 and so on.
        top += kOptionHeight + kOptionGap;
    }
}

// Fills either openAnswer or selectAnswer according to the type and leaves the other at its
// default. Before the edit exists an open answer stays at its default too.
BallotAnswer CPropPageVote::CollectAnswer() const
{
    BallotAnswer answer;
    answer.themeId = m_theme.id;
    answer.themeType = m_theme.type;
    if (m_theme.type == VoteThemeType::kOpenAnswer) {
        if (m_pOpenAnswer)
            answer.openAnswer = m_pOpenAnswer->toPlainText().toStdString();
        return answer;
    }
    std::vector<bool> chosen;
    chosen.reserve(m_options.size());
    // One flag per option in the order Split gave them: ticking the first and third of three gives
    // true, false, true.
    for (const QAbstractButton* control : m_options)
        chosen.push_back(control->isChecked());
    answer.selectAnswer = VoteOptions::Answer(m_theme.type, chosen);
    return answer;
}

VoteAnswerCheck::Result CPropPageVote::CheckAnswer()
{
    const BallotAnswer answer = CollectAnswer();
    const VoteAnswerCheck::Result result =
        VoteAnswerCheck::Check(m_theme.ballotType, m_theme.type, answer.selectAnswer, answer.openAnswer);
    if (result == VoteAnswerCheck::Result::MustChoose)
        MessageBox(this, g_BM_alert_mustChoose);
    else if (result == VoteAnswerCheck::Result::MustAnswer)
        MessageBox(this, g_BM_alert_mustAnswer);
    return result;
}

int CPropPageVote::OnWizardNext()
{
    if (CheckAnswer() != VoteAnswerCheck::Result::Accepted)
        return -1;
    m_sigAnswered.Emit(CollectAnswer().ToVariant());
    return 0;
}

bool CPropPageVote::OnWizardFinish()
{
    if (CheckAnswer() != VoteAnswerCheck::Result::Accepted)
        return false;
    // The answer goes out before the commit, so the last page's answer precedes the signal that
    // closes the ballot.
    m_sigAnswered.Emit(CollectAnswer().ToVariant());
    m_sigCommit.Emit();
    return true;
}
