/*
 * Collects a new display name and lets EditNameRule::Judge decide what OK does with it.
 * OnInitDialog fills in the current name and leaves OK disabled until the text changes. The button
 * and the Enter key both end in OnClickedOk, which either closes the dialog with a result or keeps
 * it open on a clash. The caller reads m_strName afterwards.
 */
#include "CEditNameDlg.h"

#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "EditNameRule.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <array>

namespace {

constexpr std::array kEditNameDlgControls = {
    DialogControl{CEditNameDlg::IDC_NAME, DialogControlKind::Edit, 63, 35, 127, 18},
    DialogControl{IDOK, DialogControlKind::PushButton, 95, 76, 50, 14, "", DCS_DEFAULT},
    DialogControl{IDCANCEL, DialogControlKind::PushButton, 178, 76, 50, 14},
};

const DialogTemplate kEditNameDlgTemplate{CEditNameDlg::IDD, 263, 108, "MS Shell Dlg", 8, kEditNameDlgControls};

} // namespace

CEditNameDlg::CEditNameDlg(QWidget* parent) : CDialogBase(kEditNameDlgTemplate, parent) {}

CEditNameDlg::~CEditNameDlg() = default;

bool CEditNameDlg::OnInitDialog()
{
    setWindowTitle(g_NAME_label_EditName);
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    if (auto* edit = GetControl<QLineEdit>(IDC_NAME)) {
        edit->setText(QString::fromStdString(theApp.GetLocalNickNameUtf8()));
        // Connected after the current name is in: any later change of the
        // text (typed, pasted or set) enables OK.
        connect(edit, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
    }
    if (auto* ok = GetControl<QAbstractButton>(IDOK)) {
        // Nothing disables the button again: typing a letter and deleting it leaves OK enabled
        // with the old name, so Judge also gets the current name to compare with.
        ok->setEnabled(false);
        ok->setText(g_MRC_alert_ok);
        dsSetDrawItemValue(ok, QStringLiteral("general.text"), g_MRC_alert_ok, 1);
        connect(ok, &QAbstractButton::clicked, this, [this] { OnClickedOk(); });
    }
    if (auto* cancel = GetControl<QAbstractButton>(IDCANCEL)) {
        cancel->setText(g_MRC_alert_cancel);
        dsSetDrawItemValue(cancel, QStringLiteral("general.text"), g_MRC_alert_cancel, 1);
        connect(cancel, &QAbstractButton::clicked, this, [this] { EndDialog(IDCANCEL); });
    }
    return true;
}

void CEditNameDlg::OnNameChanged()
{
    if (QWidget* ok = GetDlgItem(IDOK))
        ok->setEnabled(true);
}

void CEditNameDlg::OnOK()
{
    // Enter arrives here without passing through the button, so its enabled state has to be
    // checked by hand; otherwise an untouched name could be submitted.
    const QWidget* ok = GetDlgItem(IDOK);
    if (ok && ok->isEnabled())
        OnClickedOk();
}

void CEditNameDlg::OnClickedOk()
{
    const auto* edit = GetControl<QLineEdit>(IDC_NAME);
    CParticipantManager* participants = CParticipantManager::GetInstance();
    const CParticipant* local = participants->GetLocalUser();
    std::vector<EditNameRule::Participant> others;
    // The list is passed on unfiltered. Each entry carries its ID, and the local user's ID goes to
    // Judge as well, so that entries can be told apart by ID and not by name.
    for (const CParticipant* participant : participants->GetUsers())
        others.push_back({participant->GetMeetBuddyID(), participant->GetNickName()});
    const EditNameRule::Decision decision = EditNameRule::Judge(edit ? edit->text() : QString(),
        local ? local->GetNickName() : QString(), theApp.GetLocalUserID(), others);
    // Stored before the outcome is looked at, so after a cancel or a clash it holds a name that
    // was not accepted; only IDOK makes it valid.
    m_strName = decision.name;
    switch (decision.outcome) {
    case EditNameRule::Outcome::Cancel:
        EndDialog(IDCANCEL);
        return;
    case EditNameRule::Outcome::Clash:
        // The dialog stays open with the user's text as typed.
        MessageBox(this, g_Allert_EditName, QString(), MB_OK);
        return;
    case EditNameRule::Outcome::Accept:
        EndDialog(IDOK);
        return;
    }
}
