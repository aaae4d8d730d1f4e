/*
 * Prepares a prize draw and records its winners. m_Rows holds the candidates and is the single
 * source for the list on screen: each command changes the rows and ShowRows rebuilds the list from
 * them, while a click on a check box is written back to the rows. OnStart gives the ticked rows to
 * a CPrizeDlg and runs it; its winner signal leads to OnWinner, which lists and announces the
 * winner and takes it out of the candidates.
 */
#include "CGetPrizeDlg.h"

#include "CAddNameDlg.h"
#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <array>

namespace {

using K = DialogControlKind;
using D = CGetPrizeDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_CANDIDATES, K::ListCtrl, 7, 7, 200, 150, ""},
    DialogControl{D::IDC_WINNERS, K::ListCtrl, 214, 7, 110, 150, ""},
    DialogControl{D::IDC_SELECT_ALL, K::PushButton, 7, 164, 60, 14, ""},
    DialogControl{D::IDC_SELECT_NONE, K::PushButton, 72, 164, 60, 14, ""},
    DialogControl{D::IDC_DELETE, K::PushButton, 137, 164, 70, 14, ""},
    DialogControl{D::IDC_ADD_NAMES, K::PushButton, 7, 183, 80, 14, ""},
    DialogControl{D::IDC_START, K::PushButton, 184, 183, 70, 14, ""},
    DialogControl{IDCANCEL, K::PushButton, 264, 183, 60, 14, ""},
};

const DialogTemplate kTemplate{D::IDD, 331, 204, "MS Shell Dlg", 8, kControls, ""};

// The buttons and their texts (drawn by the skin's "general.text").
struct ButtonText
{
    int id;
    const QString* text;
};

// Holds pointers to the texts, so each is read when the dialog is initialised and not when this
// table is built.
const ButtonText kButtonTexts[] = {
    {IDCANCEL, &g_MRC_alert_cancel},           {D::IDC_SELECT_ALL, &g_TBM_label_selectall},
    {D::IDC_SELECT_NONE, &g_TBM_label_noselect}, {D::IDC_START, &g_TBM_label_StartPrize},
    {D::IDC_DELETE, &g_Prize_label_Delete},     {D::IDC_ADD_NAMES, &g_Prize_label_Insert},
};

const QString kDrawnText = QStringLiteral("textdefault");

void ReportView(QTreeWidget* list)
{
    dsSkinWindow(list, 109, QStringLiteral("downloadlistctrl"), 1);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setWordWrap(false);
    // With kRowHeight at 23 the rule reads "height: 23px".
    list->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(D::kRowHeight));
}

} // namespace

CGetPrizeDlg::CGetPrizeDlg(IMeetingCore& core, QWidget* parent) : CDialogBase(kTemplate, parent), m_core(core)
{
    // Default asker, which SetNameAsker can replace. False means the user did not confirm, and
    // text is then left as it was.
    m_askNames = [this](QString& text) {
        CAddNameDlg names(this);
        if (names.DoModal() != IDOK)
            return false;
        text = names.m_strText;
        return true;
    };
    m_runDraw = [](CPrizeDlg& draw) { draw.DoModal(); };
}

CGetPrizeDlg::~CGetPrizeDlg() = default;

void CGetPrizeDlg::AddParticipant(uint32_t id, const QString& name, int userType)
{
    m_Rows.AddParticipant(id, name, userType);
    // Does nothing before the dialog is initialised; the rows collected until then are shown by
    // OnInitDialog.
    ShowRows();
}

bool CGetPrizeDlg::OnInitDialog()
{
    setWindowTitle(g_TBM_label_GetPrize);
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    for (const ButtonText& button : kButtonTexts) {
        auto* control = GetControl<QPushButton>(button.id);
        control->setText(*button.text);
        dsSetDrawItemValue(control, QStringLiteral("general.text"), *button.text);
    }
    const std::pair<int, void (CGetPrizeDlg::*)()> commands[] = {
        {IDC_SELECT_ALL, &CGetPrizeDlg::OnSelectAll}, {IDC_SELECT_NONE, &CGetPrizeDlg::OnSelectNone},
        {IDC_DELETE, &CGetPrizeDlg::OnDelete},        {IDC_ADD_NAMES, &CGetPrizeDlg::OnAddNames},
        {IDC_START, &CGetPrizeDlg::OnStart},
    };
    for (const auto& entry : commands) {
        // Copied so that the lambda holds its own member pointer; the commands array is gone once
        // this method returns.
        const auto command = entry.second;
        connect(GetControl<QPushButton>(entry.first), &QPushButton::clicked, this, [this, command] { (this->*command)(); });
    }
    connect(GetControl<QPushButton>(IDCANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });

    m_pCandidates = GetControl<QTreeWidget>(IDC_CANDIDATES);
    m_pWinners = GetControl<QTreeWidget>(IDC_WINNERS);
    ReportView(m_pCandidates);
    ReportView(m_pWinners);
    m_pCandidates->setHeaderLabels({g_ASIS_label_UserName, g_TBM_label_role});
    // The two columns share the visible width evenly: a viewport of 300 pixels gives 150 each.
    const int half = m_pCandidates->viewport()->width() / 2;
    m_pCandidates->setColumnWidth(0, half);
    m_pCandidates->setColumnWidth(1, half);
    m_pWinners->setHeaderLabels({g_TBM_label_PrizedUser});
    m_pWinners->header()->setStretchLastSection(true);
    // Fires for changes made by code as well as by the user, so m_bFilling keeps ShowRows from
    // writing back into the rows it is reading. An item's position serves as its row index, which
    // holds because ShowRows adds the items in row order without sorting.
    connect(m_pCandidates, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!m_bFilling)
            m_Rows.SetTicked(m_pCandidates->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
    ShowRows();
    return true;
}

void CGetPrizeDlg::ShowRows()
{
    // The list exists only after OnInitDialog, but rows may be added earlier.
    if (!m_pCandidates)
        return;
    m_bFilling = true;
    // Deletes all the items, so no item pointer may be kept across a call.
    m_pCandidates->clear();
    for (const PrizeCandidateRows::Row& row : m_Rows.Rows()) {
        auto* item = new QTreeWidgetItem(m_pCandidates, {row.name, row.role});
        // The flag lets the user change the box; the state set next makes it appear.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, row.id);
    }
    m_bFilling = false;
}

void CGetPrizeDlg::Tick(bool ticked)
{
    m_Rows.TickAll(ticked);
    ShowRows();
}

void CGetPrizeDlg::OnDelete()
{
    m_Rows.RemoveTicked();
    ShowRows();
}

void CGetPrizeDlg::OnAddNames()
{
    QString text;
    // No asker, or one that returns false, leaves the candidates unchanged.
    if (!m_askNames || !m_askNames(text))
        return;
    m_Rows.AddTypedNames(text);
    ShowRows();
}

void CGetPrizeDlg::OnStart()
{
    // A copy of the ticked rows, so the draw's list does not shrink when OnWinner removes rows
    // meanwhile.
    const std::vector<PrizeCandidate> candidates = m_Rows.TickedCandidates();
    // With nothing ticked the user gets a message, and the draw is neither announced to the core
    // nor opened.
    if (candidates.empty()) {
        MessageBox(nullptr, g_TBM_label_selectoneuser, QString(), MB_OK);
        return;
    }
    CPrizeDlg draw(m_core, this);
    for (const PrizeCandidate& candidate : candidates)
        draw.AddCandidate(candidate);
    m_core.StartPrizeDraw();
    // Connected before the draw runs, because the run is modal by default and winners are reported
    // during it.
    draw.m_sigWinner.Connect(this, &CGetPrizeDlg::OnWinner);
    m_runDraw(draw);
}

// Takes the winner by value, since it changes the copy before sending it.
void CGetPrizeDlg::OnWinner(PrizeCandidate winner)
{
    const QString name = QString::fromStdString(winner.Name);
    m_Winners << name;
    // The name is kept in m_Winners even when there is no list to show it in.
    if (m_pWinners) {
        auto* item = new QTreeWidgetItem(m_pWinners, {name});
        dsSetDrawItemValueEx(m_pWinners, m_pWinners->indexOfTopLevelItem(item), 0, kDrawnText, name, 1);
    }
    // Cleared before ToVariant, so the announcement is built from a result that is not cancelled.
    winner.isCancel = false;
    m_core.AnnouncePrizeResult(winner.ToVariant());
    // Removed so that a later Start cannot offer the same winner again; the list is then rebuilt
    // to match.
    m_Rows.RemoveWinner(winner);
    ShowRows();
}
