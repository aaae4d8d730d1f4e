#include "CToUserDlg.h"

#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <array>

namespace {

using K = DialogControlKind;
using D = CToUserDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_USERS, K::ListBox, 7, 7, 160, 120},
    DialogControl{D::IDC_ALL, K::CheckBox, 7, 132, 160, 12, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_OK, K::PushButton, 57, 150, 52, 14, "", DCS_DEFAULT},
    DialogControl{D::IDC_CANCEL, K::PushButton, 115, 150, 52, 14},
};

const DialogTemplate kTemplate{D::IDD, 174, 171, "宋体", 9, kControls, ""};

} // namespace

CToUserDlg::CToUserDlg(std::vector<std::pair<uint32_t, QString>> participants, QWidget* parent)
    : CDialogBase(kTemplate, parent), m_participants(std::move(participants))
{
}

CToUserDlg::~CToUserDlg() = default;

bool CToUserDlg::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    if (auto* list = GetControl<QListWidget>(IDC_USERS)) {
        for (const auto& [id, name] : m_participants) {
            auto* item = new QListWidgetItem(name, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setData(Qt::UserRole, id);
        }
    }
    if (auto* ok = GetControl<QPushButton>(IDC_OK))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = GetControl<QPushButton>(IDC_CANCEL))
        connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    if (auto* all = GetControl<QCheckBox>(IDC_ALL)) {
        connect(all, &QCheckBox::toggled, this, [this](bool checked) {
            if (auto* list = GetControl<QListWidget>(IDC_USERS))
                list->setEnabled(!checked);
        });
    }
    ApplyLanguage();
    return true;
}

void CToUserDlg::ApplyLanguage()
{
    setWindowTitle(g_TBM_label_To.trimmed());
    if (auto* all = GetControl<QCheckBox>(IDC_ALL))
        all->setText(g_TBM_label_All.trimmed());
    if (auto* ok = GetControl<QPushButton>(IDC_OK))
        ok->setText(g_rotation_ok.trimmed());
    if (auto* cancel = GetControl<QPushButton>(IDC_CANCEL))
        cancel->setText(g_rotation_cancel.trimmed());
}

void CToUserDlg::SetTicked(uint32_t userId, bool ticked)
{
    auto* list = GetControl<QListWidget>(IDC_USERS);
    for (int i = 0; list && i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toUInt() == userId)
            list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void CToUserDlg::OnOK()
{
    m_receivers.clear();
    const auto* all = GetControl<QCheckBox>(IDC_ALL);
    m_bAllUsers = all && all->isChecked();
    if (!m_bAllUsers) {
        const auto* list = GetControl<QListWidget>(IDC_USERS);
        for (int i = 0; list && i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                m_receivers.push_back(list->item(i)->data(Qt::UserRole).toUInt());
        // Nobody ticked: the dialog stays open rather than widen the
        // upload to everybody the user did not choose.
        if (m_receivers.empty())
            return;
    }
    EndDialog(IDOK);
}
