/*
 * Lists the rights with three check cells each and applies every accepted click straight away.
 * OnInitDialog prepares the columns, then FillRows builds the rows from CRightsManager and stores
 * each right's key in its label item. A click arrives as WM_LISTEX_CHECKCHANGED in OnMessage and
 * goes to OnCheckChanged, which turns the row into a key, tests for the chairman, updates the
 * local table and publishes the flags through the meeting core.
 */
#include "CRightsManagementDlg.h"

#include "CListCtrlEx.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManager.h"
#include "LanguageTexts.h"
#include "IMeetingCore.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QHeaderView>

#include <array>

namespace {

constexpr std::array kRightsManagementDlgControls = {
    DialogControl{CRightsManagementDlg::IDC_RIGHTS_LIST, DialogControlKind::Custom, 7, 6, 323, 225},
    DialogControl{CRightsManagementDlg::IDC_OK, DialogControlKind::PushButton, 195, 237, 50, 14, "", DCS_DEFAULT},
    DialogControl{CRightsManagementDlg::IDC_CANCEL, DialogControlKind::PushButton, 261, 237, 50, 14, ""},
};

const DialogTemplate kRightsManagementDlgTemplate{CRightsManagementDlg::IDD, 339, 271, "MS Shell Dlg", 8,
                                                  kRightsManagementDlgControls, ""};

// kFlags and kEnables run in parallel: index i belongs to list column i + 1, so bGuestAllow and
// enableGuest both describe column 2. Their order has to match the header texts in OnInitDialog.
constexpr const char* kFlags[] = {"bSpeakerAllow", "bGuestAllow", "bAuditAllow"};
constexpr const char* kEnables[] = {"enableSpeaker", "enableGuest", "enableAudit"};

int Flag(const AMFVariant& value, const char* key)
{
    return value[key].AsBool() ? 1 : 0;
}

} // namespace

CRightsManagementDlg::CRightsManagementDlg(IMeetingCore& core, QWidget* parent)
    : CDialogBase(kRightsManagementDlgTemplate, parent), m_core(core)
{
    // The template declares the list as Custom, so this factory supplies the widget. List() casts
    // the control to the same class.
    SetControlFactory(IDC_RIGHTS_LIST, [](const DialogControl&, QWidget* owner) -> QWidget* {
        return new CListCtrlEx(owner);
    });
}

CRightsManagementDlg::~CRightsManagementDlg() = default;

CListCtrlEx* CRightsManagementDlg::List() const
{
    return GetControl<CListCtrlEx>(IDC_RIGHTS_LIST);
}

bool CRightsManagementDlg::OnInitDialog()
{
    setWindowTitle(g_Rights_label_RightsSet);
    dsSkinWindow(this, SKIN_DIALOG_SHEET, QStringLiteral("dialogsheet"), 1);
    CListCtrlEx* list = List();
    dsSkinWindow(list, SKIN_LISTCTRL, QStringLiteral("downloadlistctrl"), 1);
    dsSetDrawItemValue(GetDlgItem(IDC_OK), QStringLiteral("general.text"), g_MRC_alert_ok, 1);
    dsSetDrawItemValue(GetDlgItem(IDC_CANCEL), QStringLiteral("general.text"), g_MRC_alert_cancel, 1);
    connect(GetControl<QAbstractButton>(IDC_OK), &QAbstractButton::clicked, this, &CDialogBase::accept);
    connect(GetControl<QAbstractButton>(IDC_CANCEL), &QAbstractButton::clicked, this, &CDialogBase::reject);

    list->SetCheckColumns(4, 0, true);
    list->setColumnCount(4);
    const QString headers[] = {g_Rights_label_RightsLabel, g_Rights_label_DataControl, g_Rights_label_GeneralUser,
                               g_Rights_label_LiveUser};
    // Pixel widths by column, 440 in total: 200 for the name of the right and 80 for each of the
    // three check columns.
    const int widths[] = {200, 80, 80, 80};
    for (int column = 0; column < 4; ++column) {
        auto* header = new QTableWidgetItem(headers[column]);
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        list->setHorizontalHeaderItem(column, header);
        list->setColumnWidth(column, widths[column]);
    }
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    list->setWordWrap(false);
    FillRows();
    return true;
}

// Rebuilds the list from nothing: setting the row count to 0 drops the old rows with their items,
// so a repeated call leaves no duplicates. Rows follow the order of the rights table.
void CRightsManagementDlg::FillRows()
{
    CListCtrlEx* list = List();
    if (!list)
        return;
    list->setRowCount(0);
    const std::vector<RightEntry>& entries = CRightsManager::GetInstance()->Entries();
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const RightEntry& entry = entries[static_cast<size_t>(row)];
        list->insertRow(row);
        list->setRowHeight(row, kRowHeight);
        for (int column = 1; column <= 3; ++column)
            dsSetItemStyle(list, row, column, QStringLiteral("column2"));
        auto* label = new QTableWidgetItem(entry.label);
        // The row knows its right by key: the table may change while the window is open.
        label->setData(Qt::UserRole, QString::fromStdString(entry.key));
        list->setItem(row, 0, label);
        dsSetDrawItemValueEx(list, row, 0, QStringLiteral("textdefault"), entry.label);
        // Ticks and enabled cells come from different members of the same value, so a cell can be
        // ticked and still be locked against clicks.
        SetRowChecks(row, entry.value);
        SetRowEnabled(row, entry.value);
    }
}

// With only bGuestAllow true, columns 1 to 3 receive 0, 1, 0.
void CRightsManagementDlg::SetRowChecks(int row, const AMFVariant& value)
{
    for (int column = 1; column <= 3; ++column)
        List()->SetCellCheck(row, column, Flag(value, kFlags[column - 1]));
}

void CRightsManagementDlg::SetRowEnabled(int row, const AMFVariant& value)
{
    for (int column = 1; column <= 3; ++column)
        List()->SetCellEnabled(row, column, Flag(value, kEnables[column - 1]));
}

// A negative row or one without a label item also gives the empty string, which OnCheckChanged
// takes as nothing to do.
std::string CRightsManagementDlg::RowKey(int row) const
{
    const CListCtrlEx* list = List();
    if (!list || row < 0 || row >= list->rowCount() || !list->item(row, 0))
        return std::string();
    return list->item(row, 0)->data(Qt::UserRole).toString().toStdString();
}

// lParam holds a pointer to the list's check info, used only during this call. The message counts
// as handled even when that pointer is null.
bool CRightsManagementDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_LISTEX_CHECKCHANGED) {
        const auto* info = reinterpret_cast<const ListExCheckInfo*>(lParam);
        if (info)
            OnCheckChanged(info->row, info->rights);
        result = 0;
        return true;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

void CRightsManagementDlg::OnCheckChanged(int row, const AMFVariant& checks)
{
    // Looked up before the role is tested: a row without a key is ignored and does not close the
    // window, whoever clicked.
    const std::string key = RowKey(row);
    if (key.empty())
        return;
    // Only a chairman changes rights: without a local participant, or as
    // anybody else, the window closes with no effect.
    const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    // The role is tested on each click and not just on opening, so somebody who stops being
    // chairman while the window is open is stopped at the next click.
    if (!local || !local->IsChairman()) {
        OnCancel();
        return;
    }
    // The three states as 0 or 1, whatever the list's own tick value is.
    AMFVariant flags = AMFVariant::MakeObject();
    // Only the allow flags are copied; the enable members are neither stored nor published from
    // here. Speaker and audit ticked gives 1, 0, 1.
    for (const char* name : kFlags)
        flags[name] = Flag(checks, name);
    // The local table comes first, so it already holds the new flags when the same object goes out
    // to the others.
    CRightsManager::GetInstance()->UpdateRight(key, flags);
    PublishRight(key, flags);
}

void CRightsManagementDlg::PublishRight(const std::string& key, const AMFVariant& checks)
{
    // The id is the key: the server keeps one item per right.
    m_core.PublishRight(key, checks);
}
