/*
 * Shows the meeting's invitation link in a read-only field and copies the selected part of it to
 * the clipboard. SetInviteLink builds the link and keeps it in m_strLink, so it can be called
 * before the field exists; OnInitDialog then shows it. The link opens focused and fully selected,
 * so one click on the copy button takes all of it.
 */
#include "CInviteDlg.h"

#include "InviteLink.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

using K = DialogControlKind;
using D = CInviteDlg;

// Blank texts are filled in by OnInitDialog.
constexpr std::array kControls = {
    DialogControl{D::IDC_GROUP, K::GroupBox, 7, 7, 286, 86, ""},
    DialogControl{D::IDC_TIP, K::Static, 16, 20, 268, 30, ""},
    DialogControl{D::IDC_LINK, K::Edit, 16, 60, 191, 14, "", DCS_READONLY},
    DialogControl{D::IDC_COPY, K::PushButton, 214, 60, 70, 14, ""},
};

const DialogTemplate kTemplate{D::IDD, 300, 102, "MS Shell Dlg", 8, kControls, ""};

} // namespace

CInviteDlg::CInviteDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CInviteDlg::~CInviteDlg() = default;

void CInviteDlg::SetInviteLink(const std::string& host, const std::string& serial)
{
    m_strLink = InviteLink::Build(host, serial);
    // Updates the field if it already exists; otherwise the stored link waits for OnInitDialog.
    if (auto* link = GetControl<QLineEdit>(IDC_LINK))
        link->setText(m_strLink);
}

bool CInviteDlg::OnInitDialog()
{
    setWindowTitle(g_TBM_label_invit);
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    auto* copy = GetControl<QPushButton>(IDC_COPY);
    dsSetDrawItemValue(copy, QStringLiteral("general.text"), g_IP_label_copy);
    copy->setText(g_IP_label_copy);
    // A line edit drops its selection when it loses the focus: the button
    // must leave the focus (and so the selected link) where it is.
    copy->setFocusPolicy(Qt::NoFocus);
    connect(copy, &QPushButton::clicked, this, [this] { OnCopy(); });
    auto* tip = GetControl<QLabel>(IDC_TIP);
    tip->setText(g_IP_label_tip);
    tip->setWordWrap(true);
    auto* link = GetControl<QLineEdit>(IDC_LINK);
    link->setReadOnly(true);
    link->setText(m_strLink);
    link->setFocus();
    // Comes after setText, because setting the text of a line edit clears its selection.
    link->selectAll();
    return true;
}

void CInviteDlg::OnCopy()
{
    auto* link = GetControl<QLineEdit>(IDC_LINK);
    // With nothing selected, the clipboard keeps its present content instead of being overwritten
    // with an empty text.
    if (!link || !link->hasSelectedText())
        return;
    QGuiApplication::clipboard()->setText(link->selectedText());
}
