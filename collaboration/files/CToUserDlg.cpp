/*
 * Runs the receivers dialog: a table with one check box per participant, an "all" box and OK, with
 * the ticks kept in ReceiverChoice rather than in the widgets. A click on a row or on "all"
 * changes m_choice first, then ShowChoice writes the whole state back to the widgets. The row
 * number links the table, m_choice and m_participants, so the three must keep the same order.
 * m_bShowing marks the dialog's own writes, so that they are not taken for clicks. OnOK turns the
 * ticked rows into participant ids.
 */
#include "CToUserDlg.h"

#include "CListCtrlEx.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>

#include <array>

namespace {

using K = DialogControlKind;
using D = CToUserDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_USERS, K::Custom, 7, 7, 160, 120},
    DialogControl{D::IDC_ALL, K::CheckBox, 7, 132, 160, 12, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_OK, K::PushButton, 57, 150, 52, 14, "", DCS_DEFAULT},
    DialogControl{D::IDC_CANCEL, K::PushButton, 115, 150, 52, 14},
};

const DialogTemplate kTemplate{D::IDD, 174, 171, "宋体", 9, kControls, ""};

CListCtrlEx* MakeList(const DialogControl&, QWidget* owner)
{
    // Report view: full-row selection, check boxes in the first column, grid lines.
    auto* list = new CListCtrlEx(owner);
    list->setColumnCount(2);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    // The check boxes' column as narrow as its boxes, the names' the rest.
    list->horizontalHeader()->setMinimumSectionSize(1);
    list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return list;
}

} // namespace

// m_choice takes its size from m_participants, because the parameter has already been moved from.
// This relies on m_participants being declared before m_choice in the class.
CToUserDlg::CToUserDlg(std::vector<std::pair<uint32_t, QString>> participants, QWidget* parent)
    : CDialogBase(kTemplate, parent), m_participants(std::move(participants)), m_choice(m_participants.size())
{
    SetControlFactory(IDC_USERS, MakeList);
}

CToUserDlg::~CToUserDlg() = default;

bool CToUserDlg::OnInitDialog()
{
    dsSkinWindow(this, 100, QStringLiteral("dialogsheet"), 1);
    auto* list = GetControl<CListCtrlEx>(IDC_USERS);
    dsSkinWindow(list, 109, QStringLiteral("downloadlistctrl"), 1);
    auto* all = GetControl<QCheckBox>(IDC_ALL);
    dsSkinWindow(all, 104, QStringLiteral("alluser.button"), 1);
    // Ticks every row anew and gives m_choice the same number of rows as the table gets below.
    m_choice = ReceiverChoice(m_participants.size());
    m_bShowing = true;
    list->setRowCount(static_cast<int>(m_participants.size()));
    for (size_t i = 0; i < m_participants.size(); ++i) {
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The id travels with the check item, which is how SetTicked finds a participant's row.
        check->setData(Qt::UserRole, m_participants[i].first);
        list->setItem(static_cast<int>(i), CheckColumn, check);
        auto* name = new QTableWidgetItem(m_participants[i].second);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list->setItem(static_cast<int>(i), NameColumn, name);
    }
    m_bShowing = false;
    // Connected after the rows are filled. itemChanged also fires for the name column, hence the
    // column test.
    connect(list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == CheckColumn)
            OnRowChanged(item->row());
    });
    // clicked, not toggled: the setChecked call in ShowChoice emits toggled but not clicked, so a
    // redraw cannot come back as a click on "all".
    connect(all, &QCheckBox::clicked, this, [this](bool checked) { OnAllClicked(checked); });
    connect(GetControl<QPushButton>(IDC_OK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(GetControl<QPushButton>(IDC_CANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
    ApplyLanguage();
    // The check items have no check state until this sets one, and Qt draws no box for an item
    // without it.
    ShowChoice();
    return true;
}

void CToUserDlg::ApplyLanguage()
{
    setWindowTitle(g_RS_label_userList.trimmed());
    // The drawn texts, and the controls' own for what reads them.
    struct Caption
    {
        int id;
        const char* item;
        const QString& text;
    };
    const Caption captions[] = {
        {IDC_ALL, "alluser.text", g_RS_label_alluser},
        {IDC_OK, "general.text", g_MRC_alert_ok},
        {IDC_CANCEL, "general.text", g_MRC_alert_cancel},
    };
    for (const Caption& caption : captions) {
        // QAbstractButton is the common base of the check box and both push buttons, so one loop
        // serves the three.
        if (auto* button = GetControl<QAbstractButton>(caption.id)) {
            button->setText(caption.text.trimmed());
            dsSetDrawItemValue(button, QLatin1String(caption.item), caption.text.trimmed());
        }
    }
    if (auto* list = GetControl<CListCtrlEx>(IDC_USERS))
        // One heading over the names: the check boxes' column holds no name.
        list->setHorizontalHeaderLabels({QString(), g_ASIS_label_UserName.trimmed()});
}

void CToUserDlg::ShowChoice()
{
    // setCheckState emits itemChanged at once. Without the flag, each row that changes here would
    // run OnRowChanged and enter ShowChoice again in the middle of the loop.
    m_bShowing = true;
    if (auto* list = GetControl<CListCtrlEx>(IDC_USERS)) {
        for (int row = 0; row < list->rowCount(); ++row)
            if (QTableWidgetItem* check = list->item(row, CheckColumn))
                check->setCheckState(m_choice.Ticked(static_cast<size_t>(row)) ? Qt::Checked : Qt::Unchecked);
    }
    if (auto* all = GetControl<QCheckBox>(IDC_ALL))
        all->setChecked(m_choice.All());
    if (auto* ok = GetControl<QPushButton>(IDC_OK))
        ok->setEnabled(m_choice.CanConfirm());
    m_bAllUsers = m_choice.All();
    m_bShowing = false;
}

void CToUserDlg::OnAllClicked(bool ticked)
{
    m_choice.SetAll(ticked);
    ShowChoice();
}

void CToUserDlg::OnRowChanged(int row)
{
    if (m_bShowing)
        return;
    const auto* list = GetControl<CListCtrlEx>(IDC_USERS);
    const QTableWidgetItem* check = list ? list->item(row, CheckColumn) : nullptr;
    if (!check)
        return;
    // With three rows ticked, clearing row 1 also clears "all" in m_choice, while OK stays enabled
    // for rows 0 and 2. ShowChoice then brings the "all" box into line.
    m_choice.SetRow(static_cast<size_t>(row), check->checkState() == Qt::Checked);
    ShowChoice();
}

// Works through the check box, not m_choice: the change emits itemChanged, and OnRowChanged does
// the rest. An unknown id, or a row already in the wanted state, changes nothing.
void CToUserDlg::SetTicked(uint32_t userId, bool ticked)
{
    auto* list = GetControl<CListCtrlEx>(IDC_USERS);
    for (int row = 0; list && row < list->rowCount(); ++row) {
        QTableWidgetItem* check = list->item(row, CheckColumn);
        if (check && check->data(Qt::UserRole).toUInt() == userId)
            check->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void CToUserDlg::OnOK()
{
    // Enter reaches here too, OK's grey state notwithstanding.
    if (!m_choice.CanConfirm())
        return;
    m_bAllUsers = m_choice.All();
    // Cleared first so that no earlier result remains; it stays empty when everybody receives.
    // With participants 3, 4 and 5 and just row 1 ticked, m_bAllUsers is false and m_receivers is
    // {4}.
    m_receivers.clear();
    if (!m_bAllUsers)
        for (const size_t row : m_choice.TickedRows())
            m_receivers.push_back(m_participants[row].first);
    EndDialog(IDOK);
}
