/*
 * Shows a finished roll call as a table with a text summary under it. Each added row goes through
 * the tally first, which counts it and supplies the status and type texts, and then into the tree
 * widget. The summary label is written only by UpdateSummary, from the tally and the invited
 * count, so callers add their rows and set that count before calling it. The controls come from
 * the template and are filled and skinned in OnInitDialog.
 */
#include "CNamedResultDlg.h"

#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <array>

namespace {

using K = DialogControlKind;
using D = CNamedResultDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_RESULTS, K::ListCtrl, 7, 7, 310, 200, ""},
    DialogControl{D::IDC_SUMMARY, K::Static, 7, 212, 310, 66, ""},
    DialogControl{IDCANCEL, K::PushButton, 257, 284, 60, 14, ""},
};

const DialogTemplate kTemplate{D::IDD, 324, 307, "MS Shell Dlg", 8, kControls, ""};

const QString kDrawnText = QStringLiteral("textdefault");

} // namespace

CNamedResultDlg::CNamedResultDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CNamedResultDlg::~CNamedResultDlg() = default;

QTreeWidget* CNamedResultDlg::ResultList() const
{
    return GetControl<QTreeWidget>(IDC_RESULTS);
}

QString CNamedResultDlg::SummaryText() const
{
    auto* summary = GetControl<QLabel>(IDC_SUMMARY);
    return summary ? summary->text() : QString();
}

bool CNamedResultDlg::OnInitDialog()
{
    setWindowTitle(g_CM_label_namedresult);
    auto* close = GetControl<QPushButton>(IDCANCEL);
    close->setText(g_rotation_cancel);
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    QTreeWidget* list = ResultList();
    dsSkinWindow(list, 109, QStringLiteral("downloadlistctrl"), 1);
    dsSkinWindow(GetDlgItem(IDC_SUMMARY), 106, QStringLiteral("videostatic"), 1);
    list->setHeaderLabels({g_TBM_label_serial, g_TBM_label_Attendee, g_TBM_label_status, g_Named_UserType});
    const int width = list->viewport()->width();
    // The columns share the width the viewport has now: 600 pixels give 100 for the serial and 150
    // for each of the other three, 550 together.
    list->setColumnWidth(0, width / 6);
    for (int column = 1; column < 4; ++column)
        list->setColumnWidth(column, width / 4);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setWordWrap(false);
    list->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(kRowHeight));
    GetControl<QLabel>(IDC_SUMMARY)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return true;
}

void CNamedResultDlg::AddRow(const QString& name, bool reported, bool invited)
{
    // The tally and the serial number advance even when there is no list yet to show the row.
    const RollCallTally::RowTexts texts = m_Tally.AddRow(reported, invited);
    const QStringList cells = {QString::number(m_nRow), name, texts.status, texts.type};
    ++m_nRow;
    QTreeWidget* list = ResultList();
    if (!list)
        return;
    // Passing the list as parent appends the item and hands over its ownership, so it must not be
    // deleted here.
    auto* item = new QTreeWidgetItem(list, cells);
    const int row = list->indexOfTopLevelItem(item);
    for (int column = 0; column < cells.size(); ++column)
        dsSetDrawItemValueEx(list, row, column, kDrawnText, cells[column], 0);
}

void CNamedResultDlg::ClearRows()
{
    // Numbering restarts at 1 together with the tally. The invited count is kept, and the label
    // keeps its old text until UpdateSummary runs again.
    m_nRow = 1;
    m_Tally = RollCallTally();
    if (QTreeWidget* list = ResultList())
        list->clear();
}

void CNamedResultDlg::UpdateSummary()
{
    if (auto* summary = GetControl<QLabel>(IDC_SUMMARY))
        summary->setText(m_Tally.Summary(m_nInvitedUsers));
}

void CNamedResultDlg::OnCancel()
{
    // Deletion is deferred because this can run inside the clicked signal of a button that the
    // dialog owns.
    EndDialog(IDCANCEL);
    // The meeting window makes it on the heap with WA_DeleteOnClose and
    // forgets it: Close frees it.
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}
