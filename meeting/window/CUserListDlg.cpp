/*
 * Shows the meeting's participants and their extra cameras in a searchable list, and turns clicks
 * and menu choices into signals and server commands. The model m_rows owns the row records while
 * the list control only points at them, so a record has to outlive the control's pointer to it.
 * Joins, updates and departures change the model, then touch just the affected rows of the control
 * or fall back to ShowRows, which matches every row to its record. A right click selects the row
 * and prepares the popup; the chosen command arrives in OnMessage and acts on the selected
 * participant.
 */
#include "CUserListDlg.h"

#include "CEditEx.h"
#include "CListItemData.h"
#include "CMeetingApp.h"
#include "CMyListCtrl.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CToolTipCtrlEx.h"
#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "MenuTemplate.h"
#include "RtmpClient.h"
#include "ServerDoor.h"
#include "SkinKit.h"
#include "UserListCommand.h"
#include "UserListCommands.h"
#include "UserMenuState.h"
#include "UserRowRecord.h"
#include "UserSearch.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Starting positions only: RecalcLayout places all four controls again from the rows of
// LayoutText.
constexpr std::array kUserListDlgControls = {
    DialogControl{CUserListDlg::IDC_COUNT_LABEL, DialogControlKind::Static, 2, 2, 176, 10},
    DialogControl{CUserListDlg::IDC_SEARCH, DialogControlKind::Edit, 2, 14, 160, 12},
    DialogControl{CUserListDlg::IDC_CLEAR, DialogControlKind::PushButton, 164, 14, 14, 12},
    DialogControl{CUserListDlg::IDC_USERLIST, DialogControlKind::Custom, 2, 28, 176, 170},
};

const DialogTemplate kUserListDlgTemplate{CUserListDlg::IDD, 180, 200, "MS Shell Dlg", 9, kUserListDlgControls};

// Menu 159: one popup, "userlist".
constexpr MenuRow kMenuRows[] = {
    {0, MenuRowKind::Popup, 0, "userlist"},
    {1, MenuRowKind::Command, ID_USERLIST_SPEAK, "Floor"},
    {1, MenuRowKind::Command, ID_USERLIST_CONTROL, "Control"},
    {1, MenuRowKind::Command, ID_USERLIST_OPERATE, "Operate"},
    {1, MenuRowKind::Command, ID_USERLIST_CHANGE_CHAIRMAN, "Hand over the chair"},
    {1, MenuRowKind::Command, ID_USERLIST_KICKOUT, "Send away"},
    {1, MenuRowKind::Command, ID_USERLIST_WHISPER, "Private chat"},
    {1, MenuRowKind::Command, ID_USERLIST_SETTINGS, "Settings"},
    {1, MenuRowKind::Command, ID_USERLIST_H323_VIDEO, "Show video"},
};
constexpr MenuTemplate kMenu{CUserListDlg::IDR_USERLIST_MENU, kMenuRows};

// The menu texts by command, re-read on every language switch.
struct MenuText
{
    int command;
    // A pointer to the global string, not a copy, so that ApplyLanguage finds the new text after a
    // language switch has rewritten it.
    const QString* text;
};
// This table also decides which commands the dialog accepts (IsMenuCommand) and which items
// PrepareContextMenu enables or greys. A new row in the menu template needs an entry here, or its
// command is left unhandled.
const std::array kMenuTexts = {
    MenuText{ID_USERLIST_SPEAK, &g_ULM_menu_speak_main},
    MenuText{ID_USERLIST_CONTROL, &g_ULM_menu_control_given},
    MenuText{ID_USERLIST_OPERATE, &g_ULM_menu_operate_given},
    MenuText{ID_USERLIST_CHANGE_CHAIRMAN, &g_ULM_menu_changeChairman},
    MenuText{ID_USERLIST_KICKOUT, &g_ULM_menu_tickOut},
    MenuText{ID_USERLIST_WHISPER, &g_ULM_menu_whisper},
    MenuText{ID_USERLIST_SETTINGS, &g_TBM_label_setting},
    MenuText{ID_USERLIST_H323_VIDEO, &g_H323_UserList_Menu_SetVideo},
};

// The cameras a participant can carry, whatever its list says.
constexpr size_t kMaxCameras = 16;

bool IsMenuCommand(int command)
{
    return std::any_of(kMenuTexts.begin(), kMenuTexts.end(), [command](const MenuText& t) { return t.command == command; });
}

void ApplyFeatures(CMyListCtrl& list, const MeetingFeatures& features)
{
    list.SetMeetingFeatures(features.audio, features.video, features.multiStream);
}

} // namespace

CUserListDlg::CUserListDlg(const IMeetingCore& core, ServerDoor& door, QWidget* parent)
    : CDialogBase(kUserListDlgTemplate, parent), m_core(core), m_door(door)
{
    SetControlFactory(IDC_USERLIST, [](const DialogControl&, QWidget* owner) -> QWidget* { return new CMyListCtrl(owner); });
    // The plain Edit kind is replaced too, because the search code looks the control up as a
    // CEditEx.
    SetControlFactory(IDC_SEARCH, [](const DialogControl&, QWidget* owner) -> QWidget* { return new CEditEx(owner); });
}

// C++ destroys the members before the QWidget base deletes its child widgets, so without this the
// list would still exist, with its pointers, after m_rows is gone.
CUserListDlg::~CUserListDlg()
{
    // The list points at the records: let it go before they do.
    if (CMyListCtrl* list = List())
        list->setRowCount(0);
}

CMyListCtrl* CUserListDlg::List() const
{
    return GetControl<CMyListCtrl>(IDC_USERLIST);
}

bool CUserListDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("specialchilddialog"), 1);
    CMyListCtrl* list = List();
    if (list)
        dsSetSelfPaint(list, true);
    if (auto* clear = GetControl<QAbstractButton>(IDC_CLEAR)) {
        dsSkinWindow(clear, 103, QStringLiteral("general.image.button"), 1);
        dsSetDrawItemValue(clear, QStringLiteral("button.image"), QStringLiteral("button.videoclose.01"), 1);
        connect(clear, &QAbstractButton::clicked, this, [this] { OnClearSearch(); });
    }
    // textChanged, unlike textEdited, also fires for setText, and SetSearchText depends on that to
    // get the rows rebuilt.
    if (auto* edit = GetControl<CEditEx>(IDC_SEARCH))
        connect(edit, &QLineEdit::textChanged, this, [this] { OnSearchChanged(); });

    m_pMenu = LoadMenuTemplate(kMenu, this);
    // The commands sit in the template's first popup, so that one is used for texts, checks and
    // display. It stays null when loading fails, and PrepareContextMenu then shows nothing.
    m_pPopup = m_pMenu ? GetSubMenu(m_pMenu, 0) : nullptr;

    if (list) {
        list->InitStyle();
        list->setHorizontalHeaderItem(0, new QTableWidgetItem(g_DOCLISTDLG_Nickname));
        list->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        list->setColumnWidth(0, 82);
        list->SetNotifyWindow(this);
        ApplyFeatures(*list, m_core.Features());
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QTableWidget::cellClicked, this, [this](int row, int) { OnRowClicked(row); });
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& point) {
            // For a scroll area the signal's point is in viewport coordinates, which is what rowAt
            // expects and why the viewport does the mapping to the screen. Below the last row
            // rowAt gives -1, and no menu opens.
            const int row = list->rowAt(point.y());
            if (row >= 0)
                OnRowRightClicked(row, list->viewport()->mapToGlobal(point));
        });
    }

    m_pToolTip = new CToolTipCtrlEx(this);
    m_pToolTip->RemoveBorder();
    m_pToolTip->SetTipBkColor(dsGetColor(QStringLiteral("dialog.bk")));
    m_pToolTip->SetTipTextColor(0x00FFFFFF);
    if (list)
        m_pToolTip->AddTool(list, g_TOOLTIP_user_list);

    // Comes last because it writes into the popup and the tooltip created above.
    ApplyLanguage();
    return true;
}

void CUserListDlg::ApplyLanguage()
{
    for (const MenuText& text : kMenuTexts)
        SetMenuItemText(m_pPopup, text.command, *text.text);
    RefreshCountLabel();
    if (m_pToolTip) {
        if (CMyListCtrl* list = List())
            m_pToolTip->UpdateTipText(g_TOOLTIP_user_list, list);
    }
}

QString CUserListDlg::LayoutText()
{
    // One grid row per line; RecalcLayout splits the text at the line breaks. The widget names
    // must be the ones RecalcLayout registers with AddWidget.
    return QStringLiteral("EvaLayout, 4, 4, 2, 2\n zzz,X,20\n 18,UserlistLabel,-,\n A,SearchEdit,ClearBtn,\n X,UserList,-,");
}

void CUserListDlg::RecalcLayout()
{
    if (!List())
        return;
    m_Layout.RemoveAllWidgets();
    m_Eva.Clear();
    m_Layout.AddWidget("UserList", List());
    m_Layout.AddWidget("SearchEdit", GetDlgItem(IDC_SEARCH));
    m_Layout.AddWidget("ClearBtn", GetDlgItem(IDC_CLEAR));
    m_Layout.AddWidget("UserlistLabel", GetDlgItem(IDC_COUNT_LABEL));
    for (const QString& row : LayoutText().split(QLatin1Char('\n')))
        m_Eva.AddRow(row.toStdString());
    m_Layout.SetLayout(m_Eva);
    m_Layout.DoLayout(width(), height());
    update();
}

void CUserListDlg::OnSize(int, int, int)
{
    RecalcLayout();
}

bool CUserListDlg::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (message != WM_COMMAND)
        return false;
    // The low word of wParam holds the command id; the high word is cut off before the comparison.
    // Commands that are not in kMenuTexts return false and stay unhandled.
    const int command = static_cast<int>(wParam & 0xFFFF);
    if (!IsMenuCommand(command))
        return false;
    OnMenuCommand(command);
    result = 0;
    return true;
}

QString CUserListDlg::CountLabel() const
{
    // The number is m_nParticipantCount, not the row count, so camera rows and a search filter do
    // not change it. With the title "Users", 12 participants and the label " people" it reads
    // "Users(12 people)".
    return QStringLiteral("%1(%2%3)").arg(g_ULM_tilte).arg(m_nParticipantCount).arg(g_ULM_label_user);
}

void CUserListDlg::RefreshCountLabel()
{
    if (auto* label = GetControl<QLabel>(IDC_COUNT_LABEL))
        label->setText(CountLabel());
}

void CUserListDlg::SortAndShow()
{
    m_rows.Sort(m_core.Features().multiStream);
    ShowRows();
}

void CUserListDlg::ShowRows()
{
    CMyListCtrl* list = List();
    if (!list)
        return;
    list->SetLocalUserId(m_core.LocalUserID());
    // The selection stays with its participant's row when the rows move.
    const QModelIndexList selection = list->selectionModel()->selectedRows();
    // The control still points at its earlier records here and one of them is read, so a caller
    // that replaces records must keep the old ones alive until this method returns.
    const CListItemData* selected = selection.isEmpty() ? nullptr : list->GetItemData(selection.front().row());
    // A participant's camera rows share its id, so the id alone would not find the same row again;
    // the camera index completes the key.
    const uint32_t selectedId = selected ? selected->userId : 0;
    const int selectedCamera = selected ? selected->cameraIndex : 0;
    const int count = m_rows.Count();
    if (list->rowCount() != count)
        list->setRowCount(count);
    {
        // Only the rows' contents change here (the count is set above): the
        // table tells the view once, by the repaint below, instead of once
        // per row and role.
        const QSignalBlocker quiet(list->model());
        for (int row = 0; row < count; ++row) {
            CListItemData* data = m_rows.At(row);
            // The row already shows this record, so its item is kept and only a changed name is
            // written.
            if (list->GetItemData(row) == data) {
                if (QTableWidgetItem* cell = list->item(row, 0); cell && cell->text() != data->name)
                    cell->setText(data->name);
                continue;
            }
            list->SetRow(row, data, data->name);
        }
    }
    if (selected) {
        // The row may be gone, for instance when a search no longer matches the name. The
        // selection is then cleared instead of staying on whoever took that row number.
        const int row = m_rows.FindRow(selectedId, selectedCamera);
        if (row < 0)
            list->clearSelection();
        else if (!list->selectionModel()->isRowSelected(row, QModelIndex()))
            SelectRow(row);
    }
    list->viewport()->update();
}

void CUserListDlg::AddUserRow(const CParticipant* participant, bool count)
{
    if (!participant)
        return;
    // In a meeting of a thousand every join used to sort the whole list and
    // rewrite the control: the row now goes straight to its place, and the
    // control takes that one row (its selection moves along by itself).
    const bool inOrder = m_rows.IsOrdered(m_core.Features().multiStream);
    const int row = m_rows.InsertSorted(MakeUserMainRow(*participant, m_nRowTag), m_core.Features().multiStream);
    if (count) {
        ++m_nParticipantCount;
        RefreshCountLabel();
    }
    CMyListCtrl* list = List();
    // One row may be inserted only if the model was in order before the insert and the control was
    // exactly one row behind: when the model has grown from 9 to 10 rows, the control must show 9.
    // Otherwise the row numbers of the two need not agree, and ShowRows matches them all.
    if (inOrder && list && list->rowCount() == m_rows.Count() - 1) {
        list->SetLocalUserId(m_core.LocalUserID());
        list->InsertRow(row, m_rows.At(row));
        return;
    }
    ShowRows();
}

void CUserListDlg::AddCameraRows(const CParticipant* participant, const AMFVariant& cameras)
{
    if (!participant)
        return;
    // Camera rows go directly below the main row, so that row must have been added first; without
    // it nothing is inserted.
    const int main = m_rows.FindMainRow(participant->GetMeetBuddyID());
    if (main < 0)
        return;
    // Anything but an array counts as 0 and adds no rows. A list of 40 entries is cut to 16, which
    // gives at most 15 camera rows.
    const size_t count = std::min(cameras.IsArray() ? cameras.MapSize() : 0, kMaxCameras);
    // Camera 0 is the main row itself, so counting starts at 1. With the main row at 5 and three
    // cameras, cameras 1 and 2 go to rows 6 and 7.
    for (size_t camera = 1; camera < count; ++camera) {
        const QString device = QString::fromUtf8(cameras[static_cast<unsigned>(camera)]["DeviceName"].AsString());
        m_rows.Insert(main + static_cast<int>(camera),
                      MakeUserCameraRow(*participant, static_cast<int>(camera), device, m_nRowTag));
    }
    ShowRows();
}

void CUserListDlg::UpdateUser(uint32_t userId, int cameraIndex)
{
    const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    if (!participant)
        return;
    if (CMyListCtrl* list = List()) {
        // The features are read again with each update, so the control follows a change made
        // during the meeting.
        ApplyFeatures(*list, m_core.Features());
        // The control shows the model's rows, row for row.
        list->UpdateUserItemAt(m_rows.FindRow(userId, cameraIndex), MakeParticipantRowState(*participant), cameraIndex);
    }
    // The list refreshed the records it points at; the chairman flag is ours.
    for (int row = 0; row < m_rows.Count(); ++row) {
        // Camera rows carry the flag as well, so every row with this id is set, not just the one
        // that was updated.
        if (CListItemData* data = m_rows.At(row); data->userId == userId)
            data->chairman = participant->IsChairman();
    }
    // Only this participant's rows may have to move; when none does, only
    // their texts may have changed.
    if (m_rows.Reorder(userId, m_core.Features().multiStream)) {
        ShowRows();
        return;
    }
    CMyListCtrl* list = List();
    if (!list)
        return;
    for (int row = 0; row < m_rows.Count(); ++row) {
        const CListItemData* data = m_rows.At(row);
        if (data->userId != userId)
            continue;
        if (QTableWidgetItem* cell = list->item(row, 0); cell && cell->text() != data->name)
            cell->setText(data->name);
    }
}

void CUserListDlg::RemoveUserRows(uint32_t userId)
{
    // Call this while the participant is still known to the manager: its camera count is needed to
    // find the rows. Without it no row is removed and only the count goes down.
    const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(userId);
    const int main = m_rows.FindMainRow(userId);
    if (participant && main >= 0) {
        // The main row exists even without a camera, so 0 cameras still means one row, while 3
        // cameras mean up to three.
        const int most = participant->GetCameraCount() > 0 ? participant->GetCameraCount() : 1;
        CMyListCtrl* list = List();
        // Equal row counts are the condition for using the model's row numbers directly on the
        // control.
        if (list && list->rowCount() == m_rows.Count()) {
            // The control drops the same rows first (letting go of their
            // records before they are freed); the others keep their items.
            int going = 0;
            // Counts the rows really present, since there can be fewer than cameras: after a
            // search only main rows are left, so a participant with 3 cameras gives 1 here.
            // Removing 3 would take the next two participants' rows out of the control.
            while (going < most && m_rows.At(main + going) && m_rows.At(main + going)->userId == userId)
                ++going;
            // A selection on the leaver's rows goes with them, as when the
            // rows were rebuilt (the view would pass it to a neighbour).
            bool selectedGoes = false;
            for (const QModelIndex& index : list->selectionModel()->selectedRows())
                selectedGoes = selectedGoes || (index.row() >= main && index.row() < main + going);
            list->model()->removeRows(main, going);
            if (selectedGoes)
                list->clearSelection();
            m_rows.RemoveUserRowsFrom(main, userId, most);
            list->viewport()->update();
        } else {
            // The list lets go of the rows before their records are freed.
            if (list) {
                // This can also blank a neighbour's row when the participant has fewer rows than
                // cameras. ShowRows below sees that the pointer differs and sets that row again.
                for (int row = main; row < std::min(main + most, list->rowCount()); ++row)
                    list->SetItemData(row, nullptr);
            }
            m_rows.RemoveUserRowsFrom(main, userId, most);
            ShowRows();
        }
    }
    // Goes down even when no row was found, because a participant hidden by the search leaves the
    // meeting too. The count stops at 0.
    m_nParticipantCount = std::max(0, m_nParticipantCount - 1);
    RefreshCountLabel();
}

int CUserListDlg::GetRowCount() const
{
    return m_rows.Count();
}

CListItemData* CUserListDlg::GetRowItemData(int row) const
{
    // The record still belongs to m_rows; the pointer must not be kept past a removal or a new
    // search, which free the records.
    return m_rows.At(row);
}

uint32_t CUserListDlg::GetRowParticipant(int row) const
{
    const CListItemData* data = m_rows.At(row);
    // Camera rows give 0, so a caller walking all rows meets each participant once, at its main
    // row. A participant the manager no longer knows gives 0 as well.
    if (!data || data->cameraIndex != 0 || !CParticipantManager::GetInstance()->FindUser(data->userId))
        return 0;
    return data->userId;
}

void CUserListDlg::RemoveSpeakItem()
{
    // OnInitDialog loads the menu only once, so a removed item does not come back, and the popup
    // must exist before this call. The entry in kMenuTexts stays, so later texts and states still
    // name the command.
    RemoveMenuCommand(m_pPopup, ID_USERLIST_SPEAK);
}

void CUserListDlg::RemovePrivateChatItem()
{
    RemoveMenuCommand(m_pPopup, ID_USERLIST_WHISPER);
}

void CUserListDlg::RemoveSettingsItem()
{
    RemoveMenuCommand(m_pPopup, ID_USERLIST_SETTINGS);
}

// --- search ---

void CUserListDlg::SetSearchText(const QString& text)
{
    if (auto* edit = GetControl<CEditEx>(IDC_SEARCH))
        edit->setText(text);  // its change rebuilds the rows
}

QString CUserListDlg::SearchText() const
{
    auto* edit = GetControl<CEditEx>(IDC_SEARCH);
    return edit ? edit->text() : QString();
}

void CUserListDlg::OnSearchChanged()
{
    const UserSearch search(SearchText());
    // The control keeps its rows and is pointed at the new records; the
    // last keystroke's records live until it no longer points at them.
    UserRowModel shown = std::move(m_rows);
    // A moved-from object has no guaranteed contents, so the model is emptied before it is filled
    // again.
    m_rows.Clear();
    for (const CParticipant* participant : CParticipantManager::GetInstance()->GetUsers()) {
        // Builds main rows only; camera rows come from AddCameraRows.
        if (search.Matches(participant->GetNickName()))
            m_rows.Append(MakeUserMainRow(*participant, m_nRowTag));
    }
    // The order is total, so one sort gives what a sort after each row would.
    SortAndShow();
}

void CUserListDlg::OnClearSearch()
{
    // Setting an empty text on an empty field emits no textChanged, so the rows are rebuilt
    // directly here. Otherwise the change of text does it, and calling both would rebuild twice.
    if (SearchText().isEmpty())
        OnSearchChanged();
    else
        SetSearchText(QString());
}

// --- click, right click and commands ---

void CUserListDlg::SelectRow(int row)
{
    if (CMyListCtrl* list = List()) {
        // Clearing comes first, so a row number out of range leaves nothing selected.
        list->clearSelection();
        if (row >= 0 && row < list->rowCount())
            list->selectRow(row);
    }
}

void CUserListDlg::OnRowClicked(int row)
{
    if (!m_core.Features().video)
        return;
    const CListItemData* data = m_rows.At(row);
    if (!data)
        return;
    const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(data->userId);
    // The status is asked for the clicked row's own camera, so a participant's main row may do
    // nothing while one of its camera rows sends a request.
    if (!participant || participant->GetVideoStatus(data->cameraIndex) == 0 || participant->GetUserType() == 2)
        return;
    m_sigWatchRequest.Emit(data->userId, static_cast<uint32_t>(data->cameraIndex), static_cast<uint32_t>(data->videoStatus));
}

// Collects what is known about the row and its participant, lets ComputeUserMenuState decide, and
// copies the answer onto the shared popup. False means that no menu may open.
bool CUserListDlg::PrepareContextMenu(int row)
{
    CParticipantManager* manager = CParticipantManager::GetInstance();
    const CParticipant* local = manager->GetLocalUser();
    if (!local || !m_pPopup)
        return false;
    const CListItemData* data = m_rows.At(row);
    const CParticipant* participant = data ? manager->FindUser(data->userId) : nullptr;
    UserMenuSubject subject;
    // Three separate flags, because a row can lack a record, be a camera row, or have a record
    // whose participant has already left the manager. In that last case the fields filled below
    // keep their defaults.
    subject.hasRecord = data != nullptr;
    subject.cameraRow = data && data->cameraIndex != 0;
    subject.inTable = participant != nullptr;
    if (participant) {
        subject.userId = participant->GetMeetBuddyID();
        subject.runtimeType = static_cast<int>(participant->GetRuntimeType());
        subject.role = participant->GetUserType();
        subject.audioStatus = participant->GetAudioStatus();
        subject.floorStatus = participant->GetPublishedAudio();
        subject.controlStatus = participant->GetControlStatus();
        subject.operateStatus = participant->GetOperateStatus();
        subject.privateChatOpen = participant->IsPrivateChatOpen();
    }
    const UserMenuState state =
        ComputeUserMenuState(subject, {local->IsChairman(), manager->GetLocalUserID(), m_bPrivateChatAllowed});
    if (!state.show)
        return false;
    // The same popup serves every row, so this text is written each time; otherwise the wording
    // for the previous row would remain.
    SetMenuItemText(m_pPopup, ID_USERLIST_KICKOUT, state.hangUpText ? g_MakeCallDlg_BtnHangup : g_ULM_menu_tickOut);
    // The state is optional: without a value the check mark stays as it was. The enable states
    // below work the same way.
    if (state.speakChecked)
        CheckMenuItem(m_pPopup, ID_USERLIST_SPEAK, *state.speakChecked);
    CheckMenuItem(m_pPopup, ID_USERLIST_CONTROL, state.controlChecked);
    CheckMenuItem(m_pPopup, ID_USERLIST_OPERATE, state.operateChecked);
    for (const MenuText& text : kMenuTexts) {
        if (const std::optional<bool> enabled = state.Enabled(text.command))
            EnableMenuItem(m_pPopup, text.command, *enabled);
    }
    return true;
}

void CUserListDlg::OnRowRightClicked(int row, const QPoint& screenPoint)
{
    // Must come before the menu opens, since OnMenuCommand acts on the selection and is never told
    // which row was clicked.
    SelectRow(row);
    if (PrepareContextMenu(row))
        dsTrackPopupMenu(m_pPopup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x(), screenPoint.y(), this);
}

uint32_t CUserListDlg::SelectedUserId() const
{
    CMyListCtrl* list = List();
    if (!list)
        return 0;
    int first = -1;
    // selectedRows promises no order, so the topmost row is searched for: with rows 7 and 3
    // selected, 3 is used. With no selection first stays -1, and a missing record becomes id 0.
    for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    const CListItemData* data = m_rows.At(first);
    return data ? data->userId : 0;
}

void CUserListDlg::OnMenuCommand(int command)
{
    using Signal = UserCommandAction::Signal;
    const uint32_t id = SelectedUserId();
    // Nothing selected: no command goes out for participant 0.
    if (id == 0)
        return;
    CParticipantManager* manager = CParticipantManager::GetInstance();
    const CParticipant* participant = manager->FindUser(id);
    UserCommandSubject subject;
    subject.userId = id;
    // The participant can leave while the menu is open. The command is still mapped, with this
    // flag false and user info made from null.
    subject.inTable = participant != nullptr;
    subject.ownRow = id == manager->GetLocalUserID();
    if (participant) {
        subject.runtimeType = static_cast<int>(participant->GetRuntimeType());
        subject.telNumber = participant->GetTelNumber();
        const UserInfo info = participant->ToUserInfo();
        subject.userInfo = CMeetingApp::MakeUserInfo(&info);
    } else {
        subject.userInfo = CMeetingApp::MakeUserInfo(nullptr);
    }
    const bool toggles = command == ID_USERLIST_SPEAK || command == ID_USERLIST_CONTROL || command == ID_USERLIST_OPERATE;
    // ToggleMenuCheck changes the menu, so the && matters: only the three checkable commands reach
    // it, and for all others wasChecked is simply false.
    const bool wasChecked = toggles && CMeetingApp::ToggleMenuCheck(m_pPopup, command);
    const UserCommandAction action = MapUserCommand(command, wasChecked, subject);

    switch (action.signal) {
    case Signal::None: break;
    case Signal::DropOldestSpeaker: m_sigDropOldestSpeaker.Emit(); break;
    case Signal::RevokeControl: m_sigRevokeControl.Emit(); break;
    case Signal::ChangeChairman: m_sigChangeChairman.Emit(id); break;
    case Signal::PrivateChat: m_sigPrivateChat.Emit(static_cast<int>(id)); break;
    case Signal::ShowSettings: m_sigShowSettings.Emit(); break;
    case Signal::RemoteSettings: m_sigRemoteSettings.Emit(id); break;
    }
    // The action goes to the door whatever its signal was, including None, so a command may emit
    // here, go to the server, or both, as MapUserCommand decided.
    m_door.SendUserCommand(action);
}
