/*
 * Shows running processes in a one-column list and signals all of them when its button is clicked.
 * The list widget is the only store of rows: AddProcess puts the pid in the item's data and the
 * name in the skin's drawn item, and RowName and RowProcessId read them back for OnEndProcesses,
 * which hands each pair to EndProcess. Every access goes through List(), and a missing control
 * counts as an empty list.
 */
#include "CTrafficMgrDlg.h"

#include "CListCtrlEx.h"
#include "CMeetingApp.h"
#include "LanguageTexts.h"
#include "ProcessSnapshot.h"
#include "ProcessTermination.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>

#include <array>

namespace {

// These rectangles are only the starting positions; RecalcLayout places the same three controls
// again from the window's size.
constexpr std::array kTrafficMgrDlgControls = {
    DialogControl{CTrafficMgrDlg::IDC_TRAFFIC_LIST, DialogControlKind::Custom, 7, 27, 369, 143},
    DialogControl{CTrafficMgrDlg::IDC_TRAFFIC_LABEL, DialogControlKind::Static, 7, 7, 250, 14},
    DialogControl{CTrafficMgrDlg::IDC_END_PROCESS, DialogControlKind::PushButton, 300, 5, 76, 16},
};

const DialogTemplate kTrafficMgrDlgTemplate{CTrafficMgrDlg::IDD, 383, 177, "MS Shell Dlg", 9, kTrafficMgrDlgControls};

} // namespace

CTrafficMgrDlg::CTrafficMgrDlg(QWidget* parent) : CDialogBase(kTrafficMgrDlgTemplate, parent)
{
    // The Custom kind does not say which widget to build, so the factory has to be registered
    // before the controls are created. List() looks the control up by this same class.
    SetControlFactory(IDC_TRAFFIC_LIST, [](const DialogControl&, QWidget* owner) -> QWidget* {
        return new CListCtrlEx(owner);
    });
}

CTrafficMgrDlg::~CTrafficMgrDlg() = default;

CListCtrlEx* CTrafficMgrDlg::List() const
{
    return GetControl<CListCtrlEx>(IDC_TRAFFIC_LIST);
}

bool CTrafficMgrDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 1);
    CListCtrlEx* list = List();
    if (list)
        dsSkinWindow(list, 109, QStringLiteral("downloadlistctrl"), 0);
    if (QWidget* label = GetDlgItem(IDC_TRAFFIC_LABEL))
        dsSkinWindow(label, 106, QStringLiteral("videostatic"), 0);
    if (auto* button = GetControl<QAbstractButton>(IDC_END_PROCESS)) {
        dsSkinWindow(button, 103, QString(), 1);
        connect(button, &QAbstractButton::clicked, this, [this] { OnEndProcesses(); });
    }
    if (list) {
        // Report view with full-row selection, no editing.
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setShowGrid(true);
        list->verticalHeader()->hide();
        list->setColumnCount(1);
        list->setHorizontalHeaderItem(0, new QTableWidgetItem(g_Traffic_Name));
        list->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
        // A first width only; OnSize sets the column to the new client width on every resize.
        list->setColumnWidth(0, width());
    }
    ApplyLanguage();
    return true;
}

void CTrafficMgrDlg::ApplyLanguage()
{
    if (auto* label = GetControl<QLabel>(IDC_TRAFFIC_LABEL))
        label->setText(g_Traffic_Title);
    if (auto* button = GetControl<QAbstractButton>(IDC_END_PROCESS)) {
        button->setText(g_Traffic_EndProgress);
        dsSetDrawItemValue(button, QStringLiteral("general.text"), g_Traffic_EndProgress, 1);
    }
    if (CListCtrlEx* list = List(); list && list->columnCount() > 0)
        list->SetColumnText(0, g_Traffic_Name);
    // The button's column is measured from its text, so a language switch needs a new layout as
    // well as new texts.
    RecalcLayout();
}

void CTrafficMgrDlg::RecalcLayout()
{
    CListCtrlEx* list = List();
    if (!list)
        return;
    // Both objects are emptied first because the widgets and rows are added afresh on every resize
    // and language switch and would otherwise pile up.
    m_Layout.RemoveAllWidgets();
    m_Eva.Clear();
    m_Layout.AddWidget("TrafficList", list);
    m_Layout.AddWidget("TrafficLabel", GetDlgItem(IDC_TRAFFIC_LABEL));
    m_Layout.AddWidget("EndProgress", GetDlgItem(IDC_END_PROCESS));
    // The measured text width becomes the last column of the grid: a width of 80 gives the row
    // "zzz,X,80".
    const int buttonWidth = CMeetingApp::GetTextWidth(GetDlgItem(IDC_END_PROCESS), g_Traffic_EndProgress, true);
    m_Eva.AddRow("EvaLayout, 4,4,0,4");
    m_Eva.AddRow(QStringLiteral("zzz,X,%1").arg(buttonWidth).toStdString());
    m_Eva.AddRow("25,TrafficLabel,EndProgress,");
    m_Eva.AddRow("X,TrafficList,-,");
    m_Layout.SetLayout(m_Eva);
    m_Layout.DoLayout(width(), height());
    update();
}

void CTrafficMgrDlg::OnSize(int, int cx, int)
{
    // A resize can come before OnInitDialog has created the column, hence the check on the column
    // count.
    if (CListCtrlEx* list = List(); list && list->columnCount() > 0)
        list->setColumnWidth(0, cx);
    RecalcLayout();
}

void CTrafficMgrDlg::AddProcess(std::string name, uint32_t processId)
{
    CListCtrlEx* list = List();
    if (!list)
        return;
    list->insertRow(0);
    // The item's own text stays empty, so item->text() is no way to get the name; use RowName,
    // which reads the same drawn-item slot that is written below.
    auto* item = new QTableWidgetItem(QString());
    item->setData(Qt::UserRole, processId);
    list->setItem(0, 0, item);
    dsSetDrawItemValueEx(list, 0, 0, kCellTextItem, QString::fromStdString(name), 0);
}

void CTrafficMgrDlg::ClearProcesses()
{
    if (CListCtrlEx* list = List())
        list->setRowCount(0);
}

int CTrafficMgrDlg::RowCount() const
{
    CListCtrlEx* list = List();
    return list ? list->rowCount() : 0;
}

QString CTrafficMgrDlg::RowName(int row) const
{
    CListCtrlEx* list = List();
    return list ? dsGetDrawItemValueEx(list, row, 0, kCellTextItem) : QString();
}

uint32_t CTrafficMgrDlg::RowProcessId(int row) const
{
    CListCtrlEx* list = List();
    const QTableWidgetItem* item = list ? list->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toUInt() : 0;
}

void CTrafficMgrDlg::OnEndProcesses()
{
    // The rows stay; the next scan rebuilds the list.
    for (int row = 0; row < RowCount(); ++row)
        EndProcess(RowProcessId(row), RowName(row).toStdString());
}

bool CTrafficMgrDlg::EndProcess(uint32_t processId, const std::string& name)
{
    // pid_t is signed, so a larger value would turn negative in the cast below: 0xffffffff would
    // become -1. To POSIX process calls a negative number does not mean one single process.
    if (processId > 0x7fffffffu)
        return false;
    return ProcessTermination::Terminate(static_cast<pid_t>(processId), ProcessSnapshot::Lower(name))
        == TerminateResult::Signalled;
}
