/*
 * Shows invited accounts with their presence in one list and the uninvited participants in the
 * other. The constructor registers how the lists are made, OnInitDialog sets the texts, skin and
 * columns once the controls exist, and Fill then adds the rows from the participant manager. Cell
 * texts are handed to the skin under one key, which AddStatusRow writes and CellText reads back.
 */
#include "CUserStatusDlg.h"

#include "CListCtrlEx.h"
#include "CParticipantManager.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "UserStatusRows.h"

#include <QAbstractButton>
#include <QHeaderView>

#include <array>

namespace {

// Positions are in dialog units inside the 266 x 236 template: the first list ends at 7 + 96 =
// 103, five units above the second, and the Cancel button's right edge, 209 + 50 = 259, lines up
// with the lists' edge at 7 + 252.
constexpr std::array kUserStatusDlgControls = {
    DialogControl{CUserStatusDlg::IDC_RELATED, DialogControlKind::Custom, 7, 7, 252, 96},
    DialogControl{CUserStatusDlg::IDC_OTHERS, DialogControlKind::Custom, 7, 108, 252, 100},
    DialogControl{IDOK, DialogControlKind::PushButton, 150, 215, 50, 14},
    DialogControl{IDCANCEL, DialogControlKind::PushButton, 209, 215, 50, 14},
};

const DialogTemplate kUserStatusDlgTemplate{CUserStatusDlg::IDD, 266, 236, "MS Shell Dlg", 8, kUserStatusDlgControls};

void ReportView(CListCtrlEx* list)
{
    list->verticalHeader()->hide();
    // The vertical header sets the row height even while hidden, so the height is given here
    // rather than per row.
    list->verticalHeader()->setDefaultSectionSize(CUserStatusDlg::kRowHeight);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setShowGrid(true);
}

// The list needs at least as many columns as there are cells, because setItem does not add
// columns.
void AddStatusRow(CListCtrlEx* list, int row, const QStringList& cells)
{
    list->insertRow(row);
    for (int column = 0; column < cells.size(); ++column) {
        // The item is made with empty text and belongs to the list from then on; the text to show
        // goes to the skin.
        list->setItem(row, column, new QTableWidgetItem(QString()));
        dsSetDrawItemValueEx(list, row, column, kCellTextItem, cells[column], 0);
    }
}

} // namespace

CUserStatusDlg::CUserStatusDlg(QWidget* parent) : CDialogBase(kUserStatusDlgTemplate, parent)
{
    // Both lists are Custom controls in the template, so this factory decides their class, and the
    // accessors ask for that same class.
    for (const int id : {IDC_RELATED, IDC_OTHERS})
        SetControlFactory(id, [](const DialogControl&, QWidget* owner) -> QWidget* { return new CListCtrlEx(owner); });
}

CUserStatusDlg::~CUserStatusDlg() = default;

CListCtrlEx* CUserStatusDlg::RelatedList() const
{
    return GetControl<CListCtrlEx>(IDC_RELATED);
}

CListCtrlEx* CUserStatusDlg::OthersList() const
{
    return GetControl<CListCtrlEx>(IDC_OTHERS);
}

bool CUserStatusDlg::OnInitDialog()
{
    setWindowTitle(g_UserStatus_label);
    if (auto* ok = GetControl<QAbstractButton>(IDOK)) {
        ok->setText(g_rotation_ok);
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    }
    if (auto* cancel = GetControl<QAbstractButton>(IDCANCEL)) {
        cancel->setText(g_rotation_cancel);
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    }
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    CListCtrlEx* related = RelatedList();
    CListCtrlEx* others = OthersList();
    // Fill uses both pointers unchecked, so it must not be reached when a list is missing.
    if (!related || !others)
        return true;
    dsSkinWindow(related, 109, QStringLiteral("downloadlistctrl"), 1);
    dsSkinWindow(others, 109, QStringLiteral("downloadlistctrl"), 1);
    related->setColumnCount(2);
    related->setHorizontalHeaderItem(0, new QTableWidgetItem(g_Named_UserType2));
    related->setHorizontalHeaderItem(1, new QTableWidgetItem(g_TBM_label_status));
    // The header items must be in place before this loop, which dereferences them.
    for (int column = 0; column < 2; ++column) {
        related->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        related->setColumnWidth(column, 100);
    }
    others->setColumnCount(1);
    others->setHorizontalHeaderItem(0, new QTableWidgetItem(g_Named_UserType1));
    others->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    others->setColumnWidth(0, 160);
    ReportView(related);
    ReportView(others);
    Fill();
    return true;
}

void CUserStatusDlg::Fill()
{
    CListCtrlEx* related = RelatedList();
    CListCtrlEx* others = OthersList();
    const UserStatusRows rows = BuildUserStatusRows(*CParticipantManager::GetInstance());
    // The row count read before inserting is the new row's index: with three rows present, the
    // next goes to row 3. Rows are appended without clearing the list.
    for (const UserStatusRow& row : rows.related)
        AddStatusRow(related, related->rowCount(), {row.name, row.present ? g_TBM_label_reported : g_TBM_label_noreport});
    for (const QString& name : rows.others)
        AddStatusRow(others, others->rowCount(), {name});
}

QString CUserStatusDlg::CellText(CListCtrlEx* list, int row, int column)
{
    return list ? dsGetDrawItemValueEx(list, row, column, kCellTextItem) : QString();
}
