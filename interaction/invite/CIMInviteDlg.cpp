/*
 * Lets the user move contacts between an offered and a chosen list and hands the chosen account
 * ids to the caller. The InviteChoice object holds the real state, and the two list widgets are
 * only a picture of it, rebuilt after each move. SetContacts should run before the dialog opens;
 * OnInitDialog then fills the lists. Moves go by row number, so the widgets must show the same
 * order as the lists in InviteChoice. The ids are stored only on OK.
 */
#include "CIMInviteDlg.h"

#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <array>

namespace {

using K = DialogControlKind;
using D = CIMInviteDlg;

// The texts are blank because OnInitDialog sets them from the language globals when the dialog
// opens.
constexpr std::array kControls = {
    DialogControl{D::IDC_CONTACTS_LABEL, K::Static, 7, 7, 120, 10, ""},
    DialogControl{D::IDC_CHOSEN_LABEL, K::Static, 174, 7, 120, 10, ""},
    DialogControl{D::IDC_CONTACTS, K::ListBox, 7, 20, 120, 190, ""},
    DialogControl{D::IDC_ADD, K::PushButton, 135, 90, 31, 14, ""},
    DialogControl{D::IDC_REMOVE, K::PushButton, 135, 112, 31, 14, ""},
    DialogControl{D::IDC_CHOSEN, K::ListBox, 174, 20, 120, 190, ""},
    DialogControl{IDOK, K::PushButton, 180, 220, 54, 14, "", DCS_DEFAULT},
    DialogControl{IDCANCEL, K::PushButton, 240, 220, 54, 14, ""},
};

const DialogTemplate kTemplate{D::IDD, 301, 241, "MS Shell Dlg", 8, kControls, ""};

// Holds a pointer, so a language text is read when the dialog opens and not when this table is
// initialised at program start.
struct ButtonText
{
    int id;
    const QString* text;
};

// Named constants, since the button table needs the address of a string that outlives it.
const QString kAddText = QStringLiteral(">>");
const QString kRemoveText = QStringLiteral("<<");

const ButtonText kButtonTexts[] = {
    {IDOK, &g_MRC_alert_ok}, {IDCANCEL, &g_MRC_alert_cancel}, {D::IDC_ADD, &kAddText}, {D::IDC_REMOVE, &kRemoveText}};

// Clearing deletes the old items and with them the selection. A new item adds itself to the list
// given as its parent, and the list then owns it.
void Fill(QListWidget* list, const std::vector<IMContact>& contacts)
{
    list->clear();
    for (const IMContact& contact : contacts) {
        auto* item = new QListWidgetItem(contact.nickname, list);
        item->setData(Qt::UserRole, contact.userid);
    }
}

} // namespace

CIMInviteDlg::CIMInviteDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CIMInviteDlg::~CIMInviteDlg() = default;

// Starts a new choice from the filtered contacts, so anything chosen earlier is dropped.
void CIMInviteDlg::SetContacts(const std::vector<IMContact>& contacts, uint32_t localAccountId,
                               const std::vector<uint32_t>& presentAccountIds)
{
    m_Choice = InviteChoice(IMContactList::Offered(contacts, localAccountId, presentAccountIds));
    ShowLists();
}

bool CIMInviteDlg::OnInitDialog()
{
    setWindowTitle(g_TBM_label_invit);
    dsSkinWindow(this, 100, QStringLiteral("dialogsheet"), 1);
    for (const ButtonText& button : kButtonTexts) {
        auto* control = GetControl<QPushButton>(button.id);
        // The text goes to both the skin's draw item and the widget, which keeps the two in step.
        dsSetDrawItemValue(control, QStringLiteral("general.text"), *button.text);
        control->setText(*button.text);
    }
    GetControl<QLabel>(IDC_CONTACTS_LABEL)->setText(g_CBM_label_PrepareUser);
    GetControl<QLabel>(IDC_CHOSEN_LABEL)->setText(g_CBM_label_InvitedUser);
    connect(GetControl<QPushButton>(IDOK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(GetControl<QPushButton>(IDCANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(GetControl<QPushButton>(IDC_ADD), &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(GetControl<QPushButton>(IDC_REMOVE), &QPushButton::clicked, this, [this] { OnRemove(); });
    // SetContacts may have run before the list widgets existed, so the lists are filled here
    // again.
    ShowLists();
    return true;
}

void CIMInviteDlg::ShowLists()
{
    auto* contacts = GetControl<QListWidget>(IDC_CONTACTS);
    auto* chosen = GetControl<QListWidget>(IDC_CHOSEN);
    // Lets SetContacts be called before the dialog has its controls.
    if (!contacts || !chosen)
        return;
    Fill(contacts, m_Choice.Offered());
    Fill(chosen, m_Choice.Chosen());
}

// The rows come in the order Qt reports the selection, which need not be ascending.
std::vector<int> CIMInviteDlg::SelectedRows(QListWidget* list)
{
    std::vector<int> rows;
    for (QListWidgetItem* item : list->selectedItems())
        rows.push_back(list->row(item));
    return rows;
}

// The rows are read before ShowLists rebuilds the widgets, because the rebuild loses the
// selection.
void CIMInviteDlg::OnAdd()
{
    m_Choice.Choose(SelectedRows(GetControl<QListWidget>(IDC_CONTACTS)));
    ShowLists();
}

void CIMInviteDlg::OnRemove()
{
    m_Choice.Unchoose(SelectedRows(GetControl<QListWidget>(IDC_CHOSEN)));
    ShowLists();
}

void CIMInviteDlg::OnOK()
{
    // Copied before the dialog ends, so the caller finds the ids as soon as it gets IDOK.
    m_ChosenIds = m_Choice.ChosenIds();
    EndDialog(IDOK);
}
