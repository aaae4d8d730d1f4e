/*
 * Sends typed texts one after another while the dialog stays open, and shows each with the time it
 * went out. OnOK takes the input, appends it to m_strHistory, rewrites the history control from
 * that string, clears the input and calls the sender last. The clock is a function that can be
 * replaced, so the stamps can be fixed from outside.
 */
#include "WordCastDlg.h"

#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include <array>

namespace {

using K = DialogControlKind;
using D = WordCastDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_HISTORY, K::Edit, 7, 7, 364, 170, "", DCS_MULTILINE | DCS_READONLY},
    DialogControl{D::IDC_INPUT, K::Edit, 7, 183, 300, 66, "", DCS_MULTILINE},
    DialogControl{IDOK, K::PushButton, 314, 235, 57, 14, "", DCS_DEFAULT},
};

const DialogTemplate kTemplate{D::IDD, 378, 258, "MS Shell Dlg", 8, kControls, ""};

} // namespace

// The clock has a default, so OnOK can call it without a check; the sender has none and is
// checked.
WordCastDlg::WordCastDlg(QWidget* parent) : CDialogBase(kTemplate, parent), m_clock([] { return QTime::currentTime(); })
{
}

WordCastDlg::~WordCastDlg() = default;

bool WordCastDlg::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    ApplyLanguage();
    if (auto* history = GetControl<QTextEdit>(IDC_HISTORY))
        history->setReadOnly(true);
    if (QWidget* input = GetDlgItem(IDC_INPUT))
        input->setFocus();
    // The button is the dialog's own: nothing routes its click for it.
    if (auto* send = GetControl<QPushButton>(IDOK))
        connect(send, &QPushButton::clicked, this, [this] { OnOK(); });
    return true;
}

void WordCastDlg::ApplyLanguage()
{
    setWindowTitle(g_CM_label_wordcast);
    if (auto* ok = GetControl<QPushButton>(IDOK))
        ok->setText(g_rotation_ok.trimmed());
}

QString WordCastDlg::HistoryLine(const QTime& time, const QString& line)
{
    // Both values go in through one arg call, so a "%1" typed by the user stays as it is.
    return QStringLiteral("[%1] %2").arg(time.toString(QStringLiteral("hh:mm:ss")), line);
}

void WordCastDlg::OnOK()
{
    auto* input = GetControl<QTextEdit>(IDC_INPUT);
    if (!input)
        return;
    const QString line = input->toPlainText();
    // Only a text without a single character is held back; one of blanks alone is sent.
    if (line.isEmpty()) {
        input->setFocus();
        return;
    }
    m_strHistory += HistoryLine(m_clock(), line) + QStringLiteral("\r\n");
    if (auto* history = GetControl<QTextEdit>(IDC_HISTORY)) {
        // replace() changes the string it is called on, so it works on a copy: m_strHistory keeps
        // its "\r\n" ends for History().
        QString shown = m_strHistory;
        history->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Replacing the whole text loses the scroll position, so the view is moved down to the
        // newest line.
        history->verticalScrollBar()->setValue(history->verticalScrollBar()->maximum());
    }
    input->clear();
    input->setFocus();
    if (m_sender)
        m_sender(line.toStdString());
}
