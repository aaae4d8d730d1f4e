/*
 * Offers a list of participants for a single choice and hands back the chosen user id.
 * OnInitDialog wires the buttons and FillList adds one row per selectable user, with the id in the
 * item's user data and the name in the skin's cell text. Selection changes switch the OK button,
 * and OnSelect stores the id in m_nSelectedUserID before it ends the dialog.
 */
#include "CSelectUserDlg.h"

#include "CListCtrlEx.h"
#include "CParticipantManager.h"
#include "LanguageTexts.h"
#include "SelectableUsers.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QHeaderView>

#include <array>

namespace {

constexpr std::array kSelectUserDlgControls = {
    DialogControl{CSelectUserDlg::IDC_USERS, DialogControlKind::Custom, 14, 15, 174, 219},
    DialogControl{CSelectUserDlg::IDC_SELECT, DialogControlKind::PushButton, 81, 241, 50, 14},
    DialogControl{CSelectUserDlg::IDC_CANCEL_SELECT, DialogControlKind::PushButton, 137, 241, 50, 14},
};

const DialogTemplate kSelectUserDlgTemplate{CSelectUserDlg::IDD, 203, 266, "MS Shell Dlg", 8, kSelectUserDlgControls};

} // namespace

CSelectUserDlg::CSelectUserDlg(QWidget* parent) : CDialogBase(kSelectUserDlgTemplate, parent)
{
    SetControlFactory(IDC_USERS, [](const DialogControl&, QWidget* owner) -> QWidget* { return new CListCtrlEx(owner); });
}

CSelectUserDlg::~CSelectUserDlg() = default;

CListCtrlEx* CSelectUserDlg::List() const
{
    return GetControl<CListCtrlEx>(IDC_USERS);
}

bool CSelectUserDlg::OnInitDialog()
{
    setWindowTitle(g_ASIS_label_SelectUser);
    dsSkinWindow(this, 100, QStringLiteral("dialogsheet"), 1);
    if (auto* ok = GetControl<QAbstractButton>(IDC_SELECT)) {
        ok->setText(g_MRC_alert_ok);
        dsSetDrawItemValue(ok, QStringLiteral("general.text"), g_MRC_alert_ok, 1);
        // Nothing is selected yet; OnSelectionChanged switches the button on with the first
        // selected row.
        ok->setEnabled(false);
        // Goes to OnSelect and not directly to the closing of the dialog, because the id has to be
        // stored first.
        connect(ok, &QAbstractButton::clicked, this, [this] { OnSelect(); });
    }
    if (auto* cancel = GetControl<QAbstractButton>(IDC_CANCEL_SELECT)) {
        cancel->setText(g_MRC_alert_cancel);
        dsSetDrawItemValue(cancel, QStringLiteral("general.text"), g_MRC_alert_cancel, 1);
        connect(cancel, &QAbstractButton::clicked, this, [this] { EndDialog(IDCANCEL); });
    }
    if (CListCtrlEx* list = List())
        dsSkinWindow(list, 109, QStringLiteral("downloadlistctrl"), 1);
    FillList();
    return true;
}

// Made for one call per dialog: rows are appended without clearing the list, and each call adds
// another selectionChanged connection.
void CSelectUserDlg::FillList()
{
    CListCtrlEx* list = List();
    if (!list)
        return;
    list->setColumnCount(1);
    list->setHorizontalHeaderItem(0, new QTableWidgetItem(g_ASIS_label_UserName));
    // The header item must have been set before this line, as horizontalHeaderItem returns null
    // for a column without one.
    list->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    list->setColumnWidth(0, 257);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setShowGrid(true);
    // The participant table knows its local participant: the picker needs
    // nothing from the application object.
    const CParticipantManager* table = CParticipantManager::GetInstance();
    for (const SelectableUser& user : SelectableUsers(*table, table->GetLocalUserID())) {
        const int row = list->rowCount();
        list->insertRow(row);
        // The item is created without text. The name goes in through the skin value kCellTextItem,
        // which is also where RowName reads it.
        auto* item = new QTableWidgetItem(QString());
        item->setData(Qt::UserRole, user.userId);
        list->setItem(row, 0, item);
        dsSetDrawItemValueEx(list, row, 0, kCellTextItem, user.name, 0);
    }
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
}

// Runs when a selection is cleared as well, so the button goes grey again.
void CSelectUserDlg::OnSelectionChanged()
{
    CListCtrlEx* list = List();
    if (auto* ok = GetControl<QAbstractButton>(IDC_SELECT))
        ok->setEnabled(list && list->selectionModel()->hasSelection());
}

bool CSelectUserDlg::SelectEnabled() const
{
    auto* ok = GetControl<QAbstractButton>(IDC_SELECT);
    return ok && ok->isEnabled();
}

// Tests the selection itself, since it is public and can be called without the button. With
// nothing selected the dialog stays open and m_nSelectedUserID is unchanged.
void CSelectUserDlg::OnSelect()
{
    CListCtrlEx* list = List();
    if (!list)
        return;
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // Takes the topmost selected row without relying on the order of the index list: rows 4, 2 and
    // 7 would give 2. Under SingleSelection there is just one.
    int first = rows.front().row();
    for (const QModelIndex& index : rows)
        first = std::min(first, index.row());
    m_nSelectedUserID = RowUserId(first);
    EndDialog(IDOK);
}

int CSelectUserDlg::RowCount() const
{
    CListCtrlEx* list = List();
    return list ? list->rowCount() : 0;
}

QString CSelectUserDlg::RowName(int row) const
{
    CListCtrlEx* list = List();
    return list ? dsGetDrawItemValueEx(list, row, 0, kCellTextItem) : QString();
}

// Returns 0 when the row has no item, the same value m_nSelectedUserID starts with.
uint32_t CSelectUserDlg::RowUserId(int row) const
{
    CListCtrlEx* list = List();
    QTableWidgetItem* item = list ? list->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toUInt() : 0;
}
