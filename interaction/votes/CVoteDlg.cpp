/*
 * Runs the vote page: the grid of votes, the commands on the selected vote and the countdown of a
 * running one. FillVoteList rebuilds m_rows, m_gridRows and the list widget together, and one
 * index addresses all three, so a row has to leave them together through RemoveRow. SelectRow
 * derives the enabled buttons and the layout from the row's status, the rights and the host's
 * vote-active state; commands that change a status update the row first and then select it again.
 * Calls to the server and the meeting go out through the host, while m_bFilling mutes the list's
 * selection signal during changes made by code.
 */
#include "CVoteDlg.h"

#include "CListCtrlEx.h"
#include "CRecordAddrDlg.h"
#include "IVotePageHost.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "VoteCellTexts.h"
#include "VoteGridRow.h"
#include "VoteLayoutPieces.h"
#include "VoteTime.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <array>

// The browser engine (Chromium) is not instrumented: a sanitizer build leaves
// the result view empty, as it leaves out the browser's tests.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#undef TESSALY_VOTE_RESULT_BROWSER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#undef TESSALY_VOTE_RESULT_BROWSER
#endif
#endif

#ifdef TESSALY_VOTE_RESULT_BROWSER
#include "CExplorer_voteresult.h"
#include <QVBoxLayout>
#include <unistd.h>
#endif

namespace {

using K = DialogControlKind;
using D = CVoteDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_LIST, K::ListCtrl, 4, 20, 540, 358},
    DialogControl{D::IDC_CREATE, K::PushButton, 4, 4, 50, 14},
    DialogControl{D::IDC_DELETE, K::PushButton, 110, 4, 50, 14},
    DialogControl{D::IDC_START, K::PushButton, 164, 4, 50, 14},
    DialogControl{D::IDC_STOP, K::PushButton, 218, 4, 50, 14},
    DialogControl{D::IDC_VIEW, K::PushButton, 272, 4, 50, 14},
    DialogControl{D::IDC_CHANGE, K::PushButton, 326, 4, 50, 14},
    DialogControl{D::IDC_COUNTDOWN, K::Static, 430, 6, 114, 10},
    DialogControl{D::IDC_OTHER_VOTE, K::PushButton, 56, 4, 50, 14},
    DialogControl{D::IDC_RELEASE, K::PushButton, 380, 4, 50, 14},
    DialogControl{D::IDC_RESULT, K::Custom, 4, 20, 540, 358, "", DCS_HIDDEN},
    DialogControl{D::IDC_CLOSE_RESULT, K::PushButton, 4, 4, 50, 14, "", DCS_HIDDEN},
};

const DialogTemplate kTemplate{D::IDD, 548, 382, "宋体", 9, kControls, ""};

struct ButtonText {
    int id;
    const QString* text;
};

// Holds pointers to the language texts instead of copies, so ApplyLanguage reads whatever the
// strings contain at the time it runs.
const ButtonText kButtonTexts[] = {
    {D::IDC_CREATE, &g_CreateVote},  {D::IDC_DELETE, &g_Delete},
    {D::IDC_START, &g_Begin},        {D::IDC_STOP, &g_Stop},
    {D::IDC_VIEW, &g_View},          {D::IDC_CHANGE, &g_Update},
    {D::IDC_CLOSE_RESULT, &g_SSM_label_close}, {D::IDC_OTHER_VOTE, &g_Vote_OtherVote},
    {D::IDC_RELEASE, &g_ReleaseVoteRes},
};

const QString* const kColumnTexts[D::kColumnCount] = {
    &g_BSM_label_serialNumbers, &g_BSM_label_title,      &g_BSM_label_status,
    &g_BSM_label_type,          &g_BSM_label_Answertype, &g_BSM_label_ballotEnd,
};

// The layout names the grid-layout rows use.
struct LayoutName {
    const char* name;
    int id;
};

constexpr LayoutName kLayoutNames[] = {
    {"VoteBtn", D::IDC_CREATE},         {"VoteList", D::IDC_LIST},         {"DelVote", D::IDC_DELETE},
    {"StartVote", D::IDC_START},        {"StopVote", D::IDC_STOP},         {"ViewVote", D::IDC_VIEW},
    {"RepairVote", D::IDC_CHANGE},      {"VoteTime", D::IDC_COUNTDOWN},    {"MyVoteIE", D::IDC_RESULT},
    {"CloseVoteResultDlg", D::IDC_CLOSE_RESULT}, {"OtherVoteBtn", D::IDC_OTHER_VOTE}, {"ReleaseResBtn", D::IDC_RELEASE},
};

// Which button each field of VoteButtons enables.
struct ButtonField {
    int id;
    bool VoteButtons::*enabled;
};

// Read in both directions, by ApplyButtons and by EnabledButtons. The button that closes the
// result view is not listed, so no change of rights or selection disables it.
constexpr ButtonField kButtonFields[] = {
    {D::IDC_CREATE, &VoteButtons::create}, {D::IDC_OTHER_VOTE, &VoteButtons::otherVote},
    {D::IDC_DELETE, &VoteButtons::remove}, {D::IDC_START, &VoteButtons::start},
    {D::IDC_STOP, &VoteButtons::stop},     {D::IDC_CHANGE, &VoteButtons::change},
    {D::IDC_VIEW, &VoteButtons::view},     {D::IDC_RELEASE, &VoteButtons::release},
};

// A cell as the list shows it: its item's text and its drawn item.
void SetCellText(CListCtrlEx* list, int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = list->item(row, column))
        item->setText(text);
    dsSetDrawItemValueEx(list, row, column, QStringLiteral("textdefault"), text, 0);
}

// The caption in the skin's default font plus 12 pixels.
int CaptionWidth(const QString& caption)
{
    return QFontMetrics(dsGetFont(QStringLiteral("default"))).horizontalAdvance(caption) + 12;
}

void DefaultNavigator(QWidget* view, const QString& url)
{
#ifdef TESSALY_VOTE_RESULT_BROWSER
    // The browser engine starts with its first view: made at the first result
    // shown, not with the page.
    auto* browser = view->findChild<CExplorer_voteresult*>();
    // The browser is looked up among the view's children, so later results reuse it and the layout
    // is installed once.
    if (!browser) {
        // The engine refuses to start its sandbox for root and ends the
        // program; run as root (a container's demo) it goes without one. The
        // page it shows is meetingd's own results page, without scripts.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        browser = new CExplorer_voteresult(view);
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
    }
    browser->Navigate(url);
#else
    Q_UNUSED(view);
    Q_UNUSED(url);
#endif
}

std::optional<std::string> DefaultOtherVoteDialog(QWidget* owner)
{
    // Stays without a value unless the dialog calls back, which keeps an empty text apart from a
    // cancelled dialog. The callback writes to this local by reference, which holds because
    // DoModal returns before the function does.
    std::optional<std::string> sent;
    CRecordAddrDlg dialog(owner);
    dialog.SetContent(1, QString());
    dialog.m_onOtherVote = [&sent](const std::string& text) { sent = text; };
    dialog.DoModal();
    return sent;
}

} // namespace

CVoteDlg::CVoteDlg(IVotePageHost& host, QWidget* parent)
    : CDialogBase(kTemplate, parent), m_host(host), m_navigator(DefaultNavigator), m_otherVote(DefaultOtherVoteDialog)
{
    // Registered in the constructor, before the controls exist, so that the list is created as the
    // CListCtrlEx that List() asks for.
    SetControlFactory(IDC_LIST, [](const DialogControl&, QWidget* owner) -> QWidget* { return new CListCtrlEx(owner); });
    m_CreateVoteDlg.SetWebServiceCall([this](const std::string& service, const std::string& method,
                                             const AMFVariant& parameter) {
        m_host.CallWebService(service, method, parameter);
    });
}

CVoteDlg::~CVoteDlg() = default;

CListCtrlEx* CVoteDlg::List() const { return GetControl<CListCtrlEx>(IDC_LIST); }

bool CVoteDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 1);
    CListCtrlEx* list = List();
    dsSkinWindow(list, 109, QStringLiteral("uploadlistctrl"), 1);
    list->setColumnCount(kColumnCount);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    list->viewport()->installEventFilter(this);
    // Starting widths only; FitColumns replaces them with equal shares when the layout runs.
    list->setColumnWidth(0, 250);
    for (int column = 1; column < kColumnCount; ++column)
        list->setColumnWidth(column, 180);
    // Reports the user's own selection changes. Changes made by code set m_bFilling and are
    // ignored here, otherwise SelectRow would be entered again from inside itself or while the
    // rows are half built. An empty selection is passed on as -1.
    connect(list, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_bFilling)
            return;
        const QList<QTableWidgetItem*> items = List()->selectedItems();
        SelectRow(items.isEmpty() ? -1 : items.first()->row());
    });

    using Command = void (CVoteDlg::*)();
    const std::pair<int, Command> commands[] = {
        {IDC_CREATE, &CVoteDlg::CreateVote}, {IDC_DELETE, &CVoteDlg::DeleteSelectedVote},
        {IDC_START, &CVoteDlg::StartVote},   {IDC_STOP, &CVoteDlg::StopVote},
        {IDC_VIEW, &CVoteDlg::ShowResult},   {IDC_CHANGE, &CVoteDlg::ChangeVote},
        {IDC_CLOSE_RESULT, &CVoteDlg::CloseResult}, {IDC_OTHER_VOTE, &CVoteDlg::OtherVote},
        {IDC_RELEASE, &CVoteDlg::ReleaseResult},
    };
    for (const auto& [id, command] : commands) {
        auto* button = GetControl<QPushButton>(id);
        // In a Qt dialog an auto-default button can be pressed by Enter; switched off, Enter does
        // not start or delete a vote by accident.
        button->setAutoDefault(false);
        // The init-capture copies the member pointer, since C++17 does not let a lambda capture a
        // structured binding directly.
        connect(button, &QPushButton::clicked, this, [this, method = command] { (this->*method)(); });
    }
    ApplyLanguage();
    SetCountdownText(QString());
    // The page starts with mode 0 and no permission to view results. This replaces rights set
    // earlier, so the owner has to set them after initialisation.
    SetVoteRights(0, false);
    return true;
}

// Rewrites the captions, the column headers and the cells that contain words; vote ids and titles
// are left alone. Does nothing before the list exists. The layout comes last because the button
// widths are measured from the new captions.
void CVoteDlg::ApplyLanguage()
{
    CListCtrlEx* list = List();
    if (!list)
        return;
    for (const ButtonText& text : kButtonTexts) {
        QWidget* button = GetDlgItem(text.id);
        // When the skin does not take the text for its drawn item, the caption is set on the Qt
        // button instead.
        if (!dsSetDrawItemValue(button, QStringLiteral("general.text"), *text.text, 1))
            static_cast<QAbstractButton*>(button)->setText(*text.text);
    }
    for (int column = 0; column < kColumnCount; ++column)
        list->setHorizontalHeaderItem(column, new QTableWidgetItem(*kColumnTexts[column]));
    for (int index = 0; index < RowCount(); ++index)
        WriteWordedCells(index);
    RecalcLayout();
}

// Stores the rights even before initialisation, but touches controls only afterwards. Create and
// other vote follow from the mode alone; the remaining buttons take the defaults of VoteButtons
// until the next SelectRow asks the full matrix.
void CVoteDlg::SetVoteRights(int operateMode, bool mayViewResults)
{
    m_nRightsMode = operateMode;
    m_bMayViewResults = mayViewResults;
    if (!IsInitialized())
        return;
    VoteButtons buttons;
    buttons.create = buttons.otherVote = operateMode == VoteButtonMatrix::kModeOperate;
    ApplyButtons(buttons);
    GetDlgItem(IDC_COUNTDOWN)->setEnabled(false);
}

void CVoteDlg::ApplyButtons(const VoteButtons& buttons)
{
    for (const ButtonField& field : kButtonFields)
        GetDlgItem(field.id)->setEnabled(buttons.*field.enabled);
}

VoteButtons CVoteDlg::EnabledButtons() const
{
    VoteButtons buttons;
    for (const ButtonField& field : kButtonFields)
        buttons.*field.enabled = GetDlgItem(field.id)->isEnabled();
    return buttons;
}

// Replaces the whole list, so the selection does not survive a refresh. Anything other than an
// array leaves the list empty.
void CVoteDlg::FillVoteList(const AMFVariant& votes)
{
    CListCtrlEx* list = List();
    m_bFilling = true;
    list->clearSelection();
    list->setRowCount(0);
    m_rows.clear();
    m_gridRows.clear();
    m_nSelected = -1;
    if (votes.IsArray()) {
        for (size_t index = 0; index < votes.MapSize(); ++index) {
            const VoteGridRow grid = VoteGridRow::Read(votes[index]);
            const int row = static_cast<int>(m_rows.size());
            // Both vectors need their new entry before WriteWordedCells runs, as it reads the two
            // at this index.
            m_rows.push_back(VoteListRow::FromGrid(grid, g_minute.toStdString()));
            m_gridRows.push_back(grid);
            list->insertRow(row);
            // The items are created empty first, because SetCellText writes an item's text only
            // where an item exists.
            for (int column = 0; column < kColumnCount; ++column)
                list->setItem(row, column, new QTableWidgetItem);
            SetCellText(list, row, 0, QString::fromStdString(grid.voteId));
            SetCellText(list, row, 1, QString::fromStdString(grid.title));
            WriteWordedCells(row);
        }
    }
    m_bFilling = false;
    // Runs after m_bFilling is cleared and brings the buttons and the layout to the state for no
    // selection.
    SelectRow(-1);
}

// The pointer leads into m_rows and dangles once a row is removed or the list is refilled.
// Commands that alter the rows therefore copy the vote id out first.
const VoteListRow* CVoteDlg::Selected() const
{
    return m_nSelected >= 0 && m_nSelected < RowCount() ? &m_rows[static_cast<size_t>(m_nSelected)] : nullptr;
}

// The single place where a selection takes effect. An index outside the rows counts as no
// selection: with three rows, 3 becomes -1. Calling it again for the same row is useful, since it
// works out the buttons anew after a status change.
void CVoteDlg::SelectRow(int index)
{
    m_nSelected = index >= 0 && index < RowCount() ? index : -1;
    const VoteListRow* row = Selected();
    // Brings the widget in line with m_nSelected when the call came from code; after a click the
    // two already agree and both branches are skipped.
    if (!row && List()->selectionModel()->hasSelection()) {
        m_bFilling = true;
        List()->clearSelection();
        m_bFilling = false;
    } else if (row && List()->currentRow() != index) {
        m_bFilling = true;
        List()->selectRow(index);
        m_bFilling = false;
    }
    const int status = row ? row->status : 0;
    ApplyButtons(VoteButtonMatrix::For(m_nRightsMode, status, m_host.VoteActive(), m_bMayViewResults));
    // Has to be set before RecalcLayout, which chooses the layout rows by this status.
    m_nSelectedStatus = status;
    RecalcLayout();
}

// Builds the layout from nothing each time, because the button widths change with the language and
// the rows with the selected status and the result view. Names are bound to widgets first, then
// the rows that use them are added, and only then is the layout run. FitColumns follows because it
// needs the list's final size.
void CVoteDlg::RecalcLayout()
{
    if (!IsInitialized())
        return;
    m_Layout.RemoveAllWidgets();
    m_Eva.Clear();
    for (const LayoutName& name : kLayoutNames)
        m_Layout.AddWidget(name.name, GetDlgItem(name.id));
    VoteButtonWidths widths;
    widths.create = CaptionWidth(g_CreateVote);
    widths.otherVote = CaptionWidth(g_Vote_OtherVote);
    widths.start = CaptionWidth(g_Begin);
    widths.remove = CaptionWidth(g_Delete);
    widths.change = CaptionWidth(g_Update);
    widths.stop = CaptionWidth(g_Stop);
    widths.view = CaptionWidth(g_View);
    widths.release = CaptionWidth(g_ReleaseVoteRes);
    widths.close = CaptionWidth(g_SSM_label_close);
    m_layoutRows = VoteLayoutPieces::Rows(m_bResultShown, m_nSelectedStatus, widths);
    for (const std::string& row : m_layoutRows)
        m_Eva.AddRow(row);
    m_Layout.SetLayout(m_Eva);
    m_Layout.DoLayout(width(), height());
    FitColumns();
    update();
}

void CVoteDlg::FitColumns()
{
    CListCtrlEx* list = List();
    // Whole-number division: a client width of 1000 gives six columns of 166, leaving 4 pixels
    // unused at the right.
    const int columnWidth = list->viewport()->width() / kColumnCount;
    for (int column = 0; column < kColumnCount; ++column)
        list->setColumnWidth(column, columnWidth);
}

bool CVoteDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A page laid out while hidden (the data area's pages until their tab is
    // first chosen) gives its list a size the list's client area takes only
    // when shown; a scroll bar coming or going changes it too.
    CListCtrlEx* list = List();
    if (event->type() == QEvent::Resize && list && watched == list->viewport())
        FitColumns();
    // The resize is only observed here; the event goes on to the base class for its normal
    // handling.
    return CDialogBase::eventFilter(watched, event);
}

void CVoteDlg::OnSize(int type, int cx, int cy)
{
    CDialogBase::OnSize(type, cx, cy);
    RecalcLayout();
}

// Status is read from m_rows, because starting or ending a vote on this page changes it there and
// not in m_gridRows. Type, must-answer and the time limit come from the record as sent. The time
// limit is the sent number followed by the minute word, so it has to be put together again after a
// language switch.
void CVoteDlg::WriteWordedCells(int index)
{
    VoteListRow& row = m_rows[static_cast<size_t>(index)];
    const VoteGridRow& grid = m_gridRows[static_cast<size_t>(index)];
    row.timeLimitText = grid.expireTime + g_minute.toStdString();
    CListCtrlEx* list = List();
    SetCellText(list, index, 2, VoteCellTexts::Status(row.status));
    SetCellText(list, index, 3, VoteCellTexts::Type(grid.type));
    SetCellText(list, index, 4, VoteCellTexts::MustAnswer(grid.mustAnswer));
    SetCellText(list, index, 5, QString::fromStdString(row.timeLimitText));
}

// Updates the record and the status cell but not the buttons or the layout, so a caller that
// changes the selected row follows it with SelectRow. The index must be that of an existing row.
void CVoteDlg::SetRowStatus(int index, int status)
{
    m_rows[static_cast<size_t>(index)].status = status;
    const QString& text = VoteCellTexts::Status(status);
    if (QTableWidgetItem* item = List()->item(index, 2))
        item->setText(text);
    dsSetDrawItemValueEx(List(), index, 2, QStringLiteral("textdefault"), text, 1);
}

// Takes the row out of the widget and both vectors, so the shared index keeps its meaning. The
// index must be valid. Buttons and layout are left to the caller.
void CVoteDlg::RemoveRow(int index)
{
    // Removing a selected row makes the list signal a selection change while the vectors still
    // hold the old rows.
    m_bFilling = true;
    List()->removeRow(index);
    m_bFilling = false;
    m_rows.erase(m_rows.begin() + index);
    m_gridRows.erase(m_gridRows.begin() + index);
    // Keeps the same vote selected when a row above it goes: with row 4 selected, removing row 2
    // makes it row 3.
    if (m_nSelected > index)
        --m_nSelected;
    else if (m_nSelected == index)
        m_nSelected = -1;
}

void CVoteDlg::SetCountdownText(const QString& text)
{
    GetControl<QLabel>(IDC_COUNTDOWN)->setText(text);
}

QString CVoteDlg::CountdownText() const
{
    return GetControl<QLabel>(IDC_COUNTDOWN)->text();
}

// Only tells the server. The row on the page changes through SetRowStatus, which the callers run
// without waiting for a reply.
void CVoteDlg::ChangeStatus(int voteId, int status)
{
    AMFVariant parameter = AMFVariant::MakeObject();
    parameter["mid"] = m_host.MeetingId();
    parameter["voteid"] = static_cast<unsigned>(voteId);
    parameter["status"] = status;
    m_host.CallWebService("Meeting", "ChangeVoteStatusObj", parameter);
}

void CVoteDlg::CreateVote()
{
    m_CreateVoteDlg.SetMeetingID(m_host.MeetingId());
    m_CreateVoteDlg.DoModal();
}

// Starts the selected vote with its own time limit. The vote is marked active at the host before
// the closing SelectRow, because the button matrix asks the host for that state.
void CVoteDlg::StartVote()
{
    const VoteListRow* row = Selected();
    if (!row)
        return;
    const int voteId = row->VoteId();
    const int minutes = row->Minutes();
    // A limit of 5 minutes gives 300 seconds, used both for the published ballot and for the local
    // countdown.
    m_nRemaining = minutes * 60;
    m_nVoteID = voteId;
    m_host.SetVoteActive(1);
    ChangeStatus(voteId, VoteListRow::kStatusRunning);
    m_host.PublishBallot(static_cast<unsigned>(voteId), m_nRemaining);
    // With a limit of 0 no timer is started here, so this command sets up no time-out for the
    // vote.
    if (m_nRemaining > 0)
        SetTimer(TIMER_COUNTDOWN, 1000);
    SetRowStatus(m_nSelected, VoteListRow::kStatusRunning);
    SelectRow(m_nSelected);
}

// Counterpart of StartVote for the selected row: the host's flag, the server status and the ballot
// first, then the row and its buttons.
void CVoteDlg::StopVote()
{
    const VoteListRow* row = Selected();
    if (!row)
        return;
    const int voteId = row->VoteId();
    m_nVoteID = voteId;
    m_host.SetVoteActive(0);
    ChangeStatus(voteId, VoteListRow::kStatusEnded);
    m_host.RemoveBallot(static_cast<unsigned>(voteId));
    // The timer ends before the text is cleared below, so no later tick writes a countdown back.
    KillTimer(TIMER_COUNTDOWN);
    SetRowStatus(m_nSelected, VoteListRow::kStatusEnded);
    SelectRow(m_nSelected);
    SetCountdownText(QString());
}

void CVoteDlg::OnTimer(int id)
{
    if (id == TIMER_COUNTDOWN)
        CountdownTick();
}

// Counts down before it shows, so a vote of 60 seconds first displays the value for 59. The tick
// that reaches 0 stops the timer, clears the text and ends the vote.
void CVoteDlg::CountdownTick()
{
    --m_nRemaining;
    SetCountdownText(QString::fromStdString(
        VoteTime::CountdownText(g_VoteExpiretime.toStdString(), m_nRemaining, g_VoteMinute.toStdString())));
    if (m_nRemaining > 0)
        return;
    KillTimer(TIMER_COUNTDOWN);
    SetCountdownText(QString());
    OnVoteTimeout();
}

// Ends the first row whose status is running, not the selected one, since the user may have
// selected another vote during the countdown. The selection then moves to the ended vote. If no
// row is running, nothing is sent.
void CVoteDlg::OnVoteTimeout()
{
    for (int index = 0; index < RowCount(); ++index) {
        if (m_rows[static_cast<size_t>(index)].status != VoteListRow::kStatusRunning)
            continue;
        const int voteId = m_rows[static_cast<size_t>(index)].VoteId();
        ChangeStatus(voteId, VoteListRow::kStatusEnded);
        m_host.RemoveBallot(static_cast<unsigned>(voteId));
        KillTimer(TIMER_COUNTDOWN);
        SetRowStatus(index, VoteListRow::kStatusEnded);
        SelectRow(index);
        return;
    }
}

// Removes the row at once, without waiting for the server's reply, and leaves nothing selected.
// The id is copied first because RemoveRow invalidates the row pointer.
void CVoteDlg::DeleteSelectedVote()
{
    const VoteListRow* row = Selected();
    if (!row)
        return;
    const int voteId = row->VoteId();
    m_host.CallWebService("Vote", "DeleteVote", AMFVariant(voteId));
    m_host.AnnounceVoteDeleted(static_cast<unsigned>(voteId));
    RemoveRow(m_nSelected);
    SelectRow(-1);
}

// Only requests the record. The editor opens in EditVote, which takes the vote's data.
void CVoteDlg::ChangeVote()
{
    const VoteListRow* row = Selected();
    if (!row)
        return;
    m_host.CallWebService("Vote", "GetVote", AMFVariant(row->VoteId()));
}

void CVoteDlg::EditVote(const AMFVariant& vote)
{
    m_CreateVoteDlg.SetMeetingID(m_host.MeetingId());
    // The record has to be handed over before DoModal, as it is the next run of the editor that
    // loads it.
    m_CreateVoteDlg.SetVote(vote);
    m_CreateVoteDlg.DoModal();
}

// Handles a deletion reported by id; an id that is not in the list changes nothing. When another
// vote is deleted, the selection stays on its vote and the buttons need no update.
void CVoteDlg::OnVoteDeleted(int voteId)
{
    // Asked before the loop, because RemoveRow resets m_nSelected when it removes the selected
    // row.
    const bool selectedDeleted = Selected() && Selected()->VoteId() == voteId;
    for (int index = 0; index < RowCount(); ++index) {
        if (m_rows[static_cast<size_t>(index)].VoteId() == voteId) {
            RemoveRow(index);
            break;
        }
    }
    if (selectedDeleted)
        SelectRow(-1);
}

void CVoteDlg::ShowResult()
{
    const VoteListRow* row = Selected();
    if (!row)
        return;
    const QString address = m_host.WebBaseUrl() + QStringLiteral("/QPX/VoteResult.swf?VoteID=") + QString::number(row->VoteId());
    // Set before RecalcLayout, which uses the flag to choose the rows for the result view. Without
    // a navigator the view is still shown, only no address is opened.
    m_bResultShown = true;
    if (m_navigator)
        m_navigator(GetDlgItem(IDC_RESULT), address);
    RecalcLayout();
}

void CVoteDlg::CloseResult()
{
    m_bResultShown = false;
    RecalcLayout();
}

void CVoteDlg::ReleaseResult()
{
    const VoteListRow* row = Selected();
    if (!row)
        return;
    m_host.ReleaseVoteResult(static_cast<unsigned>(row->VoteId()));
}

void CVoteDlg::OtherVote()
{
    // An empty answer is an answer: OK sends it, only Cancel sends nothing.
    const std::optional<std::string> text = m_otherVote ? m_otherVote(this) : std::nullopt;
    if (text)
        m_host.SendOtherVote(*text);
}

// Shows a countdown handed in by the caller. The seconds are only displayed, so m_nRemaining and
// the local timer stay as they are, and the vote id matters only once the vote has ended.
void CVoteDlg::UpdateCountdown(int seconds, int voteId, bool ended)
{
    if (!ended) {
        SetCountdownText(QString::fromStdString(
            VoteTime::CountdownText(g_VoteExpiretime.toStdString(), seconds, g_VoteMinute.toStdString())));
        return;
    }
    SetCountdownText(QString());
    const std::string idText = std::to_string(voteId);
    for (int index = 0; index < RowCount(); ++index) {
        // Ids are compared as text, so the number 12 matches a row whose id text is exactly "12".
        // Without a match only the countdown text is cleared.
        if (m_rows[static_cast<size_t>(index)].voteIdText == idText) {
            SetRowStatus(index, VoteListRow::kStatusEnded);
            // A selected vote that ended offers what an ended vote offers.
            if (index == m_nSelected)
                SelectRow(index);
            return;
        }
    }
}
