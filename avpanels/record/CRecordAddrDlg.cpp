/*
 * Runs one dialog in two roles, picked by m_nMode: showing a finished recording's path, or taking
 * a free-text vote answer. SetContent only stores the mode and text, which OnInitDialog later
 * reads to fill and show controls, so it has to come before the dialog is created. OnOK asks
 * RecordAddr::ForOk what the mode means, then opens the file through m_openFile or hands the text
 * to m_onOtherVote. OnSaveView leaves the dialog open and picks between m_openFile and
 * OpenExternalUrl.
 */
#include "CRecordAddrDlg.h"

#include "ExternalUrl.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "RecordAddrRules.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <array>

namespace {

using K = DialogControlKind;
using AD = CRecordAddrDlg;

// IDC_TEXT and IDC_PATH_BOX share one rectangle on purpose: OnInitDialog leaves just one of them
// visible, so move or resize both together.
constexpr std::array kAddrControls = {
    DialogControl{AD::IDC_PROMPT, K::Static, 15, 15, 241, 22},
    DialogControl{AD::IDC_TEXT, K::Edit, 35, 44, 199, 58},
    DialogControl{AD::IDC_PATH_BOX, K::Edit, 35, 44, 199, 58, "", DCS_MULTILINE | DCS_READONLY | DCS_HIDDEN},
    // Wider than the classic 50 units, so "Save and View" fits whole.
    DialogControl{AD::IDC_SAVE_VIEW, K::PushButton, 73, 116, 62, 14},
    DialogControl{AD::IDC_ADDR_OK, K::PushButton, 140, 116, 50, 14, "", DCS_DEFAULT},
    DialogControl{AD::IDC_ADDR_CANCEL, K::PushButton, 205, 116, 50, 14},
};

const DialogTemplate kAddrTemplate{AD::IDD, 271, 150, "MS Shell Dlg", 8, kAddrControls};

// The texts of each mode: title, prompt, OK.
struct AddrModeTexts
{
    const QString* title;
    const QString* prompt;
    const QString* ok;
};

// Every mode but 1 gets the recording's texts, so mode 2 would look like mode 0 while ForOk
// answers Nothing for it. The pointers lead to the global language strings, so each call sees
// their current wording.
AddrModeTexts TextsOf(int mode)
{
    if (mode == 1)
        return {&g_Vote_OtherVote, &g_Vote_StaticTitle, &g_CM_label_dispatch};
    return {&g_TBM_label_MeetingRecord, &g_RS_label_prompt, &g_RS_label_open};
}

} // namespace

CRecordAddrDlg::CRecordAddrDlg(QWidget* parent)
    : CDialogBase(kAddrTemplate, parent), m_openFile([](const QUrl& file) { return QDesktopServices::openUrl(file); })
{
}

void CRecordAddrDlg::SetContent(int mode, const QString& text)
{
    m_nMode = mode;
    m_strText = text;
}

bool CRecordAddrDlg::OnInitDialog()
{
    dsSkinWindow(this, SKIN_DIALOG_SHEET, QStringLiteral("dialogsheet"), 1);
    for (int id : {IDC_SAVE_VIEW, IDC_ADDR_OK, IDC_ADDR_CANCEL})
        // Text buttons: the framed style (an image button's has no picture here).
        dsSkinWindow(GetDlgItem(id), SKIN_BUTTON, QStringLiteral("button"), 1);
    auto* edit = GetControl<QLineEdit>(IDC_TEXT);
    edit->setText(m_strText);
    edit->setReadOnly(m_nMode != 1);
    if (m_nMode != 1) {
        auto* path = GetControl<QTextEdit>(IDC_PATH_BOX);
        // A path may have no word boundary near the box's edge, so a break inside a name must be
        // allowed too.
        path->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        path->setPlainText(m_strText);
        path->setVisible(true);
        edit->setVisible(false);
    }
    GetDlgItem(IDC_SAVE_VIEW)->setVisible(m_nMode == 1);
    ApplyLanguage();
    connect(GetControl<QAbstractButton>(IDC_ADDR_OK), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(GetControl<QAbstractButton>(IDC_ADDR_CANCEL), &QAbstractButton::clicked, this, [this] { OnCancel(); });
    connect(GetControl<QAbstractButton>(IDC_SAVE_VIEW), &QAbstractButton::clicked, this, [this] { OnSaveView(); });
    return true;
}

void CRecordAddrDlg::ApplyLanguage()
{
    // Without controls there is nothing to write to; OnInitDialog calls this again once they
    // exist.
    if (!GetDlgItem(IDC_TEXT))
        return;
    const AddrModeTexts texts = TextsOf(m_nMode);
    setWindowTitle(*texts.title);
    GetControl<QLabel>(IDC_PROMPT)->setText(*texts.prompt);
    dsSetDrawItemValue(GetDlgItem(IDC_ADDR_OK), QStringLiteral("general.text"), *texts.ok);
    dsSetDrawItemValue(GetDlgItem(IDC_ADDR_CANCEL), QStringLiteral("general.text"), g_SSM_label_close);
    dsSetDrawItemValue(GetDlgItem(IDC_SAVE_VIEW), QStringLiteral("general.text"), g_Save_View);
}

void CRecordAddrDlg::OnOK()
{
    // Read from the one-line edit in both modes; in mode 0 it is hidden but still holds the path.
    m_strText = GetControl<QLineEdit>(IDC_TEXT)->text();
    switch (RecordAddr::ForOk(m_nMode)) {
    case RecordAddr::OkAction::OpenRecording:
        // Checked left to right: a path that fails the rule, or an empty m_openFile, skips the
        // opening and the dialog still ends with IDOK. Only an opener that returns false keeps it
        // open.
        if (RecordAddr::MayOpenRecording(m_strText) && m_openFile && !m_openFile(QUrl::fromLocalFile(m_strText))) {
            // The desktop has no program for the file: the user learns where it is, and the
            // dialog stays, its path there to copy.
            MessageBox(this, g_strNoProgramOpensRecording.arg(QDir::toNativeSeparators(m_strText)), windowTitle(), MB_OK);
            return;
        }
        break;
    case RecordAddr::OkAction::SendOtherVote:
        // The answer goes out as typed, neither trimmed nor tested for being empty.
        if (m_onOtherVote)
            m_onOtherVote(m_strText.toStdString());
        break;
    case RecordAddr::OkAction::Nothing:
        break;
    }
    EndDialog(IDOK);
}

void CRecordAddrDlg::OnSaveView()
{
    const QString text = GetControl<QLineEdit>(IDC_TEXT)->text().trimmed();
    // A path on this machine opens as a file URL of our own making; anything
    // else only as a web address.
    if (RecordAddr::MayOpenDocument(text)) {
        if (m_openFile)
            m_openFile(QUrl::fromLocalFile(text));
        return;
    }
    OpenExternalUrl(text.toStdString());
}
