/*
 * Runs one dialog in two modes, asking and answering, and leaves the typed text in m_strResult.
 * SetMode stores the mode and the question first; OnInitDialog then fills the controls, registers
 * them with the layout by name and applies the rows that LayoutRows gives for that mode. While the
 * user types, EnableOk follows the input box, and OnOK checks the text once more before it closes
 * the window.
 */
#include "CQuestionDlg.h"

#include "CEva.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <array>

namespace {

using K = DialogControlKind;
using D = CQuestionDlg;

// The layout places every control; the rectangles only seed the first show.
constexpr std::array kControls = {
    DialogControl{D::IDC_QUESTION_LABEL, K::Static, 4, 4, 282, 10, ""},
    DialogControl{D::IDC_QUESTION, K::Edit, 4, 4, 282, 80, "", DCS_MULTILINE},
    DialogControl{D::IDC_INPUT_LABEL, K::Static, 4, 84, 282, 10, ""},
    DialogControl{D::IDC_INPUT, K::Edit, 4, 90, 282, 90, "", DCS_MULTILINE},
    DialogControl{D::IDC_OK, K::PushButton, 166, 184, 56, 14, "", DCS_DEFAULT},
    DialogControl{D::IDC_CANCEL, K::PushButton, 228, 184, 56, 14, ""},
};

// The window and its controls carry no texts here; OnInitDialog sets them from the language texts.
const DialogTemplate kTemplate{D::IDD, 290, 203, "宋体", 9, kControls, ""};

} // namespace

CQuestionDlg::CQuestionDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CQuestionDlg::~CQuestionDlg() = default;

void CQuestionDlg::SetMode(bool answer, const QString& question)
{
    // Both values are only stored. OnInitDialog reads them once, so a later call changes what
    // IsAnswerMode says but not the window on screen.
    m_bAnswer = answer;
    m_strQuestion = question;
}

QTextEdit* CQuestionDlg::InputBox() const
{
    return GetControl<QTextEdit>(IDC_INPUT);
}

QTextEdit* CQuestionDlg::QuestionBox() const
{
    return GetControl<QTextEdit>(IDC_QUESTION);
}

std::vector<std::string> CQuestionDlg::LayoutRows(bool answer, int buttonWidth)
{
    // 60 pixels a button, wider where a language's caption needs it.
    const std::string widths = " zzz,X," + std::to_string(std::max(buttonWidth, 60)) + "," +
                               std::to_string(std::max(buttonWidth, 60)) + ",";
    // The first row names the layout, the second gives the column widths and the others place
    // controls by name. A buttonWidth of 84 gives " zzz,X,84,84," while 48 is raised to 60.
    std::vector<std::string> rows{"EvaLayout, 4,4, 4, 4", widths};
    if (answer) {
        // Each box under a label that says what it holds; the answer's
        // label takes the gap between the boxes.
        rows.emplace_back("20,QuestionLabel,-,-,");
        rows.emplace_back("X,QRichEdit,-,-,");
        rows.emplace_back("25,AnswerLabel,-,-,");
    }
    rows.emplace_back("X,RichEditQst,-,-,");
    rows.emplace_back("25,,OkBnt,CancelBtn,");
    return rows;
}

bool CQuestionDlg::OnInitDialog()
{
    setWindowTitle(g_CM_label_ask);
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    auto* ok = GetControl<QPushButton>(IDC_OK);
    auto* cancel = GetControl<QPushButton>(IDC_CANCEL);
    dsSetDrawItemValue(ok, QStringLiteral("general.text"), g_MRC_alert_ok);
    dsSetDrawItemValue(cancel, QStringLiteral("general.text"), g_MRC_alert_cancel);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Unicode text only: a pasted picture or format would not reach the server.
    InputBox()->setAcceptRichText(false);
    QuestionBox()->setAcceptRichText(false);

    // These names must match the ones LayoutRows writes. All six controls are registered in both
    // modes, but the rows for asking name only the input box and the two buttons; the other three
    // are hidden below.
    m_layout.AddWidget("QuestionLabel", GetDlgItem(IDC_QUESTION_LABEL));
    m_layout.AddWidget("AnswerLabel", GetDlgItem(IDC_INPUT_LABEL));
    m_layout.AddWidget("QRichEdit", QuestionBox());
    m_layout.AddWidget("RichEditQst", InputBox());
    m_layout.AddWidget("OkBnt", ok);
    m_layout.AddWidget("CancelBtn", cancel);
    const QFontMetrics metrics(ok->font());
    // Both buttons get the width of the longer caption plus 24 pixels, so the captions have to be
    // set before this line. A caption 50 pixels wide asks for 74; one of 30 asks for 54 and ends
    // up at the minimum of 60.
    const int needed = std::max(metrics.horizontalAdvance(ok->text()), metrics.horizontalAdvance(cancel->text())) + 24;
    const std::vector<std::string> rows = LayoutRows(m_bAnswer, needed);
    // The first row goes to the constructor, so the loop starts at 1.
    CEva eva("EvaLayout", rows.front().c_str());
    for (size_t i = 1; i < rows.size(); ++i)
        eva.AddRow(rows[i]);
    m_layout.SetLayout(eva);

    if (m_bAnswer) {
        QuestionBox()->setReadOnly(true);
        QuestionBox()->setPlainText(m_strQuestion);
        setWindowTitle(g_CM_label_answer);
    }
    QuestionBox()->setVisible(m_bAnswer);
    auto* questionLabel = GetControl<QLabel>(IDC_QUESTION_LABEL);
    auto* inputLabel = GetControl<QLabel>(IDC_INPUT_LABEL);
    questionLabel->setText(g_strQuestionBoxLabel);
    inputLabel->setText(g_strAnswerBoxLabel);
    questionLabel->setVisible(m_bAnswer);
    inputLabel->setVisible(m_bAnswer);
    // Nothing typed, nothing to send: OK waits for text.
    connect(InputBox(), &QTextEdit::textChanged, this, [this] { EnableOk(); });
    // The connection reports only later changes, so the state for the empty box is set once by
    // hand.
    EnableOk();
    OnSize(SIZE_RESTORED, width(), height());
    InputBox()->setFocus();
    return true;
}

void CQuestionDlg::OnSize(int type, int cx, int cy)
{
    CDialogBase::OnSize(type, cx, cy);
    // A size can arrive before OnInitDialog has registered the controls and set the rows.
    if (IsInitialized())
        m_layout.DoLayout(cx, cy);
}

void CQuestionDlg::EnableOk()
{
    if (auto* ok = GetControl<QPushButton>(IDC_OK))
        ok->setEnabled(InputBox() && !InputBox()->toPlainText().trimmed().isEmpty());
}

void CQuestionDlg::OnOK()
{
    // The text is kept as typed; trimming serves only the test for emptiness. Blanks alone leave
    // the window open, and a caller should read m_strResult only after IDOK, since a refused
    // attempt also writes it.
    m_strResult = InputBox() ? InputBox()->toPlainText() : QString();
    // Enter on the default button arrives here even while OK is grey.
    if (m_strResult.trimmed().isEmpty())
        return;
    EndDialog(IDOK);
}
