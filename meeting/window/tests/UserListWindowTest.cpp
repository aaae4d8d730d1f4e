// The participant list panel over the real list control and menu: rows and
// their records, the count, the search, clicks, the context menu and what its
// commands send through the (recording) media client.

#include "CListItemData.h"
#include "CMeetingApp.h"
#include "CMyListCtrl.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CSignal.h"
#include "CListCtrlEx.h"
#include "CEditNameDlg.h"
#include "CSelectUserDlg.h"
#include "CUserListDlg.h"
#include "CUserStatusDlg.h"
#include "LanguageTexts.h"
#include "MenuTemplate.h"
#include "TestMeetingCore.h"
#include "UserListCommands.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the panel raised, in order.
class UserListSignalLog : public CSignalReceiver
{
public:
    // Like the other handlers, it turns its arguments into one line of text. Participant 21 with
    // camera 0 and status 1 gives "watch 21 0 1", so a single comparison covers the signal and its
    // values.
    void Watch(uint32_t id, uint32_t camera, uint32_t status)
    {
        events.push_back("watch " + std::to_string(id) + " " + std::to_string(camera) + " " + std::to_string(status));
    }
    void PrivateChat(int id) { events.push_back("chat " + std::to_string(id)); }
    void DropOldestSpeaker() { events.push_back("drop"); }
    void RevokeControl() { events.push_back("revoke"); }
    void ChangeChairman(unsigned id) { events.push_back("chair " + std::to_string(id)); }
    void ShowSettings() { events.push_back("settings"); }
    void RemoteSettings(uint32_t id) { events.push_back("remote settings " + std::to_string(id)); }
    // All signals share this one list, so the order between different signals can be checked as
    // well.
    std::vector<std::string> events;
};

// Runs the participant panel on a real participant table, with a log connected to its signals and
// a recording media client. SetUp seats four participants and gives each a row. A test changes a
// participant through User(), tells the panel with UpdateUser or a command, and reads the outcome
// from RowNames(), Label(), the log or the recorded calls.
class UserListWindowTest : public ::testing::Test
{
protected:
    // The ids run in another order than the names: by id it is Me, Dan, anna, Bob, by name anna,
    // Bob, Dan, Me. A test can thus tell which of the two the list is sorted by.
    static constexpr uint32_t kMe = 20;
    static constexpr uint32_t kDan = 21;
    static constexpr uint32_t kAnna = 22;
    static constexpr uint32_t kBob = 23;
    // This participant and the audit one are not seated in SetUp; the tests that need them add
    // them.
    static constexpr uint32_t kPhone = 24;
    static constexpr uint32_t kAudit = 25;

    void SetUp() override
    {
        EnsureWindowTestApplication();
        ResetTestMediaClient();
        CParticipantManager* table = CParticipantManager::GetInstance();
        // The local participant enters the table with id 0 and gets kMe from SetLocalUserID in the
        // next step. User(kMe) is only of use after that.
        Add(0, "Me", 0, 0, true);
        table->SetLocalUserID(kMe);
        Add(kDan, "Dan");
        Add(kAnna, "anna");
        Add(kBob, "Bob");
        m_list = std::make_unique<CUserListDlg>(m_core, m_core.Door());
        m_list->Create(nullptr, false);
        m_list->resize(240, 400);
        // The rows are added in the order of the ids, not of the names, so a list in name order
        // must have been sorted by the panel.
        for (uint32_t id : {kMe, kDan, kAnna, kBob})
            m_list->AddUserRow(User(id), true);
        // The log is connected after the rows are in, so it starts empty for each test.
        m_list->m_sigWatchRequest.Connect(&m_log, &UserListSignalLog::Watch);
        m_list->m_sigPrivateChat.Connect(&m_log, &UserListSignalLog::PrivateChat);
        m_list->m_sigDropOldestSpeaker.Connect(&m_log, &UserListSignalLog::DropOldestSpeaker);
        m_list->m_sigRevokeControl.Connect(&m_log, &UserListSignalLog::RevokeControl);
        m_list->m_sigChangeChairman.Connect(&m_log, &UserListSignalLog::ChangeChairman);
        m_list->m_sigShowSettings.Connect(&m_log, &UserListSignalLog::ShowSettings);
        m_list->m_sigRemoteSettings.Connect(&m_log, &UserListSignalLog::RemoteSettings);
    }
    void TearDown() override
    {
        // The panel goes before the participant table it works on. Destroying the table afterwards
        // gives the next test a new one with no participants left over.
        m_list.reset();
        CParticipantManager::DestroyInstance();
    }

    // Builds a participant from a field object and hands its ownership to the table; the returned
    // pointer is only borrowed. In these tests role 1 is the chairman and role 2 an audit
    // participant, and kind 3 is a telephone.
    static CParticipant* Add(uint32_t id, const char* name, int role = 0, int kind = 0, bool local = false)
    {
        AMFVariant param = AMFVariant::MakeObject();
        param["m_MeetBuddyID"] = id;
        param["m_NickName"] = name;
        param["m_UserType"] = role;
        param["m_RuntimeType"] = kind;
        param["m_AudioStatus"] = 1;
        auto user = std::make_unique<CParticipant>(param);
        if (local)
            user->SetLocal();
        return CParticipantManager::GetInstance()->AddUser(std::move(user), local);
    }
    static CParticipant* User(uint32_t id) { return CParticipantManager::GetInstance()->FindUser(id); }

    // Collects the names from the model and checks on the way that the control holds the very same
    // records and as many rows. Each comparison of names thus also proves that the two have not
    // drifted apart.
    std::vector<std::string> RowNames() const
    {
        std::vector<std::string> names;
        for (int row = 0; row < m_list->GetRowCount(); ++row) {
            const CListItemData* data = m_list->GetRowItemData(row);
            EXPECT_EQ(m_list->List()->GetItemData(row), data) << "the list shows the model's live record";
            names.push_back(data->name.toStdString());
        }
        EXPECT_EQ(m_list->List()->rowCount(), m_list->GetRowCount());
        return names;
    }
    // Camera rows carry the user id of their owner, so the id alone is not enough; camera 0 is the
    // main row. The result is -1 when there is no such row.
    int RowOf(uint32_t id, int camera = 0) const
    {
        for (int row = 0; row < m_list->GetRowCount(); ++row)
            if (m_list->GetRowItemData(row)->userId == id && m_list->GetRowItemData(row)->cameraIndex == camera)
                return row;
        return -1;
    }
    std::string Label() const { return m_list->findChild<QLabel*>()->text().toStdString(); }
    // Builds the expected label from the same language texts the panel uses, so the test does not
    // depend on the language. For 4 it is the title followed by the number and the user label in
    // brackets.
    static std::string Count(int n)
    {
        return QStringLiteral("%1(%2%3)").arg(g_ULM_tilte).arg(n).arg(g_ULM_label_user).toStdString();
    }
    // A menu command acts on the selected participant, so the row is selected first.
    void Command(uint32_t id, int command)
    {
        m_list->SelectRow(RowOf(id));
        m_list->OnMenuCommand(command);
    }

    // The log and the core are declared before the panel that refers to them. Members are
    // destroyed in reverse order, so both outlive it.
    UserListSignalLog m_log;
    // The meeting's feature switches as the list reads them (video on, one camera each).
    TestMeetingCore m_core;
    std::unique_ptr<CUserListDlg> m_list;
};

TEST_F(UserListWindowTest, CountsParticipantsSortsAndSearches)
{
    // The order ignores case. By character code "anna" would come last, as a small a sorts after
    // every capital letter.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"anna", "Bob", "Dan", "Me"}));
    EXPECT_EQ(Label(), Count(4));
    // The search ignores case and matches anywhere in a name: "AN" finds the start of anna and the
    // end of Dan.
    m_list->SetSearchText(QStringLiteral("AN"));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"anna", "Dan"}));
    EXPECT_EQ(Label(), Count(4)) << "the search does not count";
    // Removing a participant the search hides deletes no row, the count still goes.
    m_list->RemoveUserRows(kBob);
    // Bob leaves the table only after the panel has dropped him, so the panel can still find him
    // while it removes his rows.
    CParticipantManager::GetInstance()->RemoveUser(kBob);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"anna", "Dan"}));
    EXPECT_EQ(Label(), Count(3));
    m_list->OnClearSearch();
    EXPECT_EQ(m_list->SearchText(), QString());
    // Bob must not come back with the cleared search, although he had no row at the time he was
    // removed.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"anna", "Dan", "Me"}));
}

// Rows go to their place one by one (no sort of the whole list per join):
// the control shows the model's rows with their texts, and the selection
// stays with its participant, as when the list was sorted after every change.
TEST_F(UserListWindowTest, JoinsLeavesAndChangesKeepTheOrderAndTheSelection)
{
    constexpr uint32_t kCarl = 26;
    constexpr uint32_t kAaron = 27;
    // Both are put into the table now but get no row until their step runs, so the earlier lists
    // do not show them.
    Add(kCarl, "Carl");
    Add(kAaron, "aaron");
    m_list->SelectRow(RowOf(kBob));
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> rows;
        const char* selected;  // nullptr: none
    };
    // The steps build on each other, and each list is the whole panel after its step. Bob's row
    // goes from 1 to 2 when aaron joins, to 3 when Dan moves up and to 4 when Abel passes him, so
    // a selection kept by row number would end up on somebody else.
    const Step steps[] = {
        {"a join in the middle", [&] { m_list->AddUserRow(User(kCarl), true); },
         {"anna", "Bob", "Carl", "Dan", "Me"}, "Bob"},
        {"a join at the top", [&] { m_list->AddUserRow(User(kAaron), true); },
         {"aaron", "anna", "Bob", "Carl", "Dan", "Me"}, "Bob"},
        {"control moves Dan up",
         [&] {
             // Setting the status changes only the participant; the row moves when UpdateUser is
             // called. Whoever has control is listed before all the others.
             User(kDan)->SetControlStatus(1);
             m_list->UpdateUser(kDan, 0);
         },
         {"Dan", "aaron", "anna", "Bob", "Carl", "Me"}, "Bob"},
        {"a new name moves nobody but shows",
         [&] {
             // Control ranks above the name, so the new name leaves the row at the top and only
             // its text changes.
             User(kDan)->SetNickName(QStringLiteral("Dana"));
             m_list->UpdateUser(kDan, 0);
         },
         {"Dana", "aaron", "anna", "Bob", "Carl", "Me"}, "Bob"},
        {"a new name moves Carl",
         [&] {
             // Abel belongs between aaron and anna, so the row has to jump over both anna and Bob.
             User(kCarl)->SetNickName(QStringLiteral("Abel"));
             m_list->UpdateUser(kCarl, 0);
         },
         {"Dana", "aaron", "Abel", "anna", "Bob", "Me"}, "Bob"},
        {"the selected participant leaves", [&] { m_list->RemoveUserRows(kBob); },
         {"Dana", "aaron", "Abel", "anna", "Me"}, nullptr},
        {"control goes back", [&] {
             // Without control the name counts again, and Dana drops from the top to the place
             // between anna and Me.
             User(kDan)->SetControlStatus(0);
             m_list->UpdateUser(kDan, 0);
         },
         {"aaron", "Abel", "anna", "Dana", "Me"}, nullptr},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(RowNames(), step.rows) << step.what;
        CMyListCtrl* list = m_list->List();
        // RowNames() compares records, not what is on screen. The cell texts are checked
        // separately, since a moved or renamed row could still show its old text.
        for (int row = 0; row < list->rowCount(); ++row)
            EXPECT_EQ(list->item(row, 0)->text(), m_list->GetRowItemData(row)->name) << step.what << ", row " << row;
        const QModelIndexList selected = list->selectionModel()->selectedRows();
        if (step.selected) {
            ASSERT_EQ(selected.size(), 1) << step.what;
            EXPECT_EQ(m_list->GetRowItemData(selected.front().row())->name.toStdString(), step.selected) << step.what;
        } else {
            // The selection must not slip to the neighbour that takes the place of the removed
            // row.
            EXPECT_TRUE(selected.isEmpty()) << step.what;
        }
    }
}

TEST_F(UserListWindowTest, CameraRowsFollowTheirOwnerAndGoWithTheSearch)
{
    // Switched on before the camera rows are added, because it decides about both these rows and
    // the sort order.
    m_core.m_features.multiStream = true;
    // Three cameras give only two extra rows: the first one, front, belongs to the main row of its
    // owner, and side and top get rows of their own.
    AMFVariant cameras = AMFVariant::MakeArray();
    for (const char* name : {"front", "side", "top"}) {
        AMFVariant camera = AMFVariant::MakeObject();
        camera["DeviceName"] = name;
        cameras.PushToArray(camera);
    }
    User(kDan)->SetCamList(cameras);
    m_list->AddCameraRows(User(kDan), cameras);
    // Nothing about anna has changed, but the update has her row placed again, and it must not
    // land between Dan and his cameras.
    m_list->UpdateUser(kAnna, 0);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Me", "Dan", "side", "top", "anna", "Bob"}))
        << "by meeting user id, camera rows right after their owner";
    // The camera name side also contains a d, yet it is not found: the search lists participants
    // only.
    m_list->SetSearchText(QStringLiteral("d"));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Dan"})) << "no camera rows after a search";
    m_list->RemoveUserRows(kDan);
    EXPECT_EQ(m_list->GetRowCount(), 0) << "only the listed main row went";
    m_list->OnClearSearch();
    // Dan was taken off the panel but never out of the table, so clearing the search lists him
    // again, without his camera rows.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Me", "Dan", "anna", "Bob"}));
}

TEST_F(UserListWindowTest, AClickOnARowWithACameraAsksToWatchIt)
{
    // Status 1 for camera 0 is what the watch request repeats: participant 21, camera 0, status 1.
    User(kDan)->SetVideoStatus(1, 0);
    m_list->UpdateUser(kDan, 0);
    // The audit participant gets a camera as well, so the refused click can only be due to the
    // role.
    Add(kAudit, "Audit", 2)->SetVideoStatus(1, 0);
    m_list->AddUserRow(User(kAudit), true);
    struct Case
    {
        const char* what;
        uint32_t id;
        bool video;
        std::vector<std::string> events;
    };
    // Each refusal differs from the first case in one point: no camera, the audit role, or the
    // video feature switched off for the same Dan.
    const Case cases[] = {
        {"camera present", kDan, true, {"watch 21 0 1"}},
        {"no camera", kBob, true, {}},
        {"audit participant", kAudit, true, {}},
        {"video feature off", kDan, false, {}},
    };
    for (const Case& c : cases) {
        m_log.events.clear();
        // Changed without telling the panel, so the switch has to be read at the time of the
        // click.
        m_core.m_features.video = c.video;
        m_list->OnRowClicked(RowOf(c.id));
        EXPECT_EQ(m_log.events, c.events) << c.what;
    }
}

TEST_F(UserListWindowTest, TheMenuShowsWhatTheViewerMayDo)
{
    // There is one menu for all rows. PrepareContextMenu fits it to a row, so it has to be called
    // again before the items are checked for another participant.
    QMenu* menu = m_list->ContextMenu();
    ASSERT_NE(menu, nullptr);
    // Not the chairman: only the own settings.
    EXPECT_TRUE(m_list->PrepareContextMenu(RowOf(kMe)));
    // The local participant still has role 0 here, so none of these commands may be offered, not
    // even on the own row.
    for (const int command : {ID_USERLIST_SPEAK, ID_USERLIST_CONTROL, ID_USERLIST_OPERATE, ID_USERLIST_CHANGE_CHAIRMAN,
                              ID_USERLIST_KICKOUT, ID_USERLIST_WHISPER})
        EXPECT_FALSE(IsMenuItemEnabled(menu, command)) << command;
    EXPECT_TRUE(IsMenuItemEnabled(menu, ID_USERLIST_SETTINGS));

    // The chairman and a telephone participant: only the hang-up.
    User(kMe)->SetUserType(1);
    // Kind 3 makes this a telephone participant, who can be hung up on but has no other use for
    // the menu.
    Add(kPhone, "Desk phone", 0, 3);
    m_list->AddUserRow(User(kPhone), true);
    EXPECT_TRUE(m_list->PrepareContextMenu(RowOf(kPhone)));
    EXPECT_TRUE(IsMenuItemEnabled(menu, ID_USERLIST_KICKOUT));
    // Hanging up and removing from the meeting share one command; only the text of the item
    // differs.
    EXPECT_EQ(FindMenuCommand(menu, ID_USERLIST_KICKOUT)->text(), g_MakeCallDlg_BtnHangup);
    for (const int command : {ID_USERLIST_SPEAK, ID_USERLIST_CONTROL, ID_USERLIST_OPERATE, ID_USERLIST_CHANGE_CHAIRMAN,
                              ID_USERLIST_WHISPER, ID_USERLIST_SETTINGS})
        EXPECT_FALSE(IsMenuItemEnabled(menu, command)) << command;
    // Dan follows the telephone on purpose: the item must get its usual text back and not keep
    // that of the row before.
    EXPECT_TRUE(m_list->PrepareContextMenu(RowOf(kDan)));
    EXPECT_EQ(FindMenuCommand(menu, ID_USERLIST_KICKOUT)->text(), g_ULM_menu_tickOut);
    EXPECT_TRUE(IsMenuItemEnabled(menu, ID_USERLIST_CHANGE_CHAIRMAN));

    // The feature switches take items away for good.
    m_list->RemoveSpeakItem();
    m_list->RemovePrivateChatItem();
    m_list->RemoveSettingsItem();
    // A null pointer means that the item is gone from the menu, where a greyed one would still be
    // found.
    for (const int command : {ID_USERLIST_SPEAK, ID_USERLIST_WHISPER, ID_USERLIST_SETTINGS})
        EXPECT_EQ(FindMenuCommand(menu, command), nullptr) << command;
    EXPECT_NE(FindMenuCommand(menu, ID_USERLIST_KICKOUT), nullptr);
}

TEST_F(UserListWindowTest, CommandsRaiseTheirSignalFirstAndSendTheirRecords)
{
    // As chairman, the local participant may use the commands on others.
    User(kMe)->SetUserType(1);
    QMenu* menu = m_list->ContextMenu();
    // The command works as a toggle: the first run gives Dan the floor and checks the item, the
    // second takes it back.
    Command(kDan, ID_USERLIST_SPEAK);
    EXPECT_TRUE(IsMenuItemChecked(menu, ID_USERLIST_SPEAK));
    Command(kDan, ID_USERLIST_SPEAK);
    EXPECT_FALSE(IsMenuItemChecked(menu, ID_USERLIST_SPEAK));
    Command(kDan, ID_USERLIST_CONTROL);
    Command(kDan, ID_USERLIST_CHANGE_CHAIRMAN);
    Command(kMe, ID_USERLIST_SETTINGS);
    Command(kAnna, ID_USERLIST_WHISPER);
    // Speak was run twice but there is one "drop", because taking the floor back needs no room for
    // a new speaker. Whisper and settings also appear as signals, and settings for the own row is
    // the plain one without an id.
    EXPECT_EQ(m_log.events, (std::vector<std::string>{"drop", "revoke", "chair 21", "settings", "chat 22"}));

    const std::vector<MediaCall> published = TestMediaClient().ServerCalls("Remote_PubMsg");
    // Only giving the floor and giving control publish an item. Changing the chairman leaves the
    // panel as a signal.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].Parameters()[1u]["id"].AsString(), "RequestSpeak21");
    EXPECT_TRUE(published[0].Parameters()[1u]["body"]["force"].AsBool());
    EXPECT_EQ(published[0].Parameters()[1u]["body"]["userInfo"]["m_MeetBuddyID"].AsUInt(), kDan);
    EXPECT_EQ(published[1].Parameters()[1u]["id"].AsString(), "RequestControl21");
    EXPECT_EQ(published[1].Parameters()[1u]["body"]["status"].AsInt(), 1);
    const std::vector<MediaCall> deleted = TestMediaClient().ServerCalls("Remote_DelMsg");
    ASSERT_EQ(deleted.size(), 1u);
    // The second speak command deletes the item under the id it was published with, so both ids
    // must be built the same way.
    EXPECT_EQ(deleted[0].Parameters()[1u]["id"].AsString(), "RequestSpeak21");

    // The selection stays with Bob while his row moves up.
    m_list->SelectRow(RowOf(kBob));
    // Kept to prove that the row has really moved; if it had not, the kick-out below would pass
    // even with a selection bound to the row number.
    const int before = RowOf(kBob);
    User(kBob)->SetControlStatus(1);
    m_list->UpdateUser(kBob, 0);
    ASSERT_NE(RowOf(kBob), before);
    m_list->OnMenuCommand(ID_USERLIST_KICKOUT);
    // Another's settings are asked for by the meeting window, not the list.
    Command(kBob, ID_USERLIST_SETTINGS);
    // For somebody else's row the same command raises another signal, which carries the
    // participant's id.
    EXPECT_EQ(m_log.events.back(), "remote settings " + std::to_string(kBob));
    const std::vector<MediaCall> relayed = TestMediaClient().ServerCalls("ServerFunc_CallClientFunc");
    ASSERT_EQ(relayed.size(), 1u);
    // 23 is kBob, so the command followed the participant and not the row he had when he was
    // selected.
    EXPECT_EQ(relayed[0].Parameters().SerializeToJSON(), R"([null,"ClientFunc_ChairmanKickOut",23,1])");

    // Nothing selected: no command for participant 0.
    m_list->SelectRow(-1);
    m_list->OnMenuCommand(ID_USERLIST_KICKOUT);
    // The record was not reset, so the one call is still Bob's, and the command without a
    // selection added none.
    EXPECT_EQ(TestMediaClient().ServerCalls("ServerFunc_CallClientFunc").size(), 1u);
}

TEST_F(UserListWindowTest, LaysOutItsFourControlsByItsText)
{
    EXPECT_EQ(CUserListDlg::LayoutText(),
              QStringLiteral("EvaLayout, 4, 4, 2, 2\n zzz,X,20\n 18,UserlistLabel,-,\n A,SearchEdit,ClearBtn,\n X,UserList,-,"));
    m_list->resize(300, 500);
    m_list->show();
    // The layout takes effect only as events are handled after show(), so the sizes are read once
    // the list has grown close to the 300 of the panel.
    ASSERT_TRUE(WaitUntil([&] { return m_list->List()->width() > 250; }));
    QWidget* label = m_list->GetDlgItem(CUserListDlg::IDC_COUNT_LABEL);
    QWidget* list = m_list->GetDlgItem(CUserListDlg::IDC_USERLIST);
    // This height and the width of the clear button below come straight from the layout text, 18
    // for the row and 20 for the last column, and must not grow with the panel.
    EXPECT_EQ(label->height(), 18);
    EXPECT_EQ(m_list->GetDlgItem(CUserListDlg::IDC_CLEAR)->width(), 20);
    EXPECT_GT(list->y(), label->y());
    // The list takes the height that is left, so in a panel of 500 its bottom edge must be at 494
    // or below.
    EXPECT_GE(list->y() + list->height(), 500 - 4 - 2);
}

TEST_F(UserListWindowTest, ThePickerOffersOthersAndTakesOnlyASelection)
{
    // No row is added to the panel: the picker fills itself from the participant table when it is
    // created.
    Add(kAudit, "Audit", 2);
    CSelectUserDlg picker;
    picker.Create(nullptr, false);
    // The table holds five participants; without Me and Audit three are left.
    ASSERT_EQ(picker.RowCount(), 3) << "not the local participant, not the audit participant";
    // The picker does not sort by name as the panel does: Dan comes first and Bob is in row 2.
    EXPECT_EQ(picker.RowName(0), QStringLiteral("Dan"));
    EXPECT_EQ(picker.RowUserId(2), kBob);
    EXPECT_FALSE(picker.SelectEnabled());
    picker.List()->selectRow(1);
    EXPECT_TRUE(picker.SelectEnabled());
    // The button has to follow a selection that goes away as well as one that is made.
    picker.List()->clearSelection();
    EXPECT_FALSE(picker.SelectEnabled()) << "deselecting the only row";
    picker.List()->selectRow(2);
    picker.OnSelect();
    EXPECT_EQ(picker.result(), IDOK);
    EXPECT_EQ(picker.m_nSelectedUserID, kBob);
}

// The name dialog offers the current name, waits for a change, and then ends
// only with a name that differs and that no other participant uses.
TEST_F(UserListWindowTest, TheNameDialogEndsOnlyWithAChangedFreeName)
{
    std::vector<QString> boxes;
    // Takes the place of the message box, which would otherwise wait for a click and stop the
    // test. It notes the text and answers OK at once.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](QWidget*, const QString& text, const QString&, unsigned) {
        boxes.push_back(text);
        return IDOK;
    });
    struct Case
    {
        const char* typed;
        int result; // 0: still open
        const char* name;
    };
    // An unchanged name ends like a cancel, and spaces around a name are cut off. Dan is taken, so
    // the dialog stays open, while ANNA is free because names are compared with case. Spaces alone
    // become an empty name, which differs from Me and is accepted.
    const Case cases[] = {
        {"Me", IDCANCEL, "Me"},
        {"  Meike  ", IDOK, "Meike"},
        {"Dan", 0, "Dan"},
        {"ANNA", IDOK, "ANNA"},
        {"   ", IDOK, ""},
    };
    for (const Case& c : cases) {
        boxes.clear();
        CEditNameDlg dialog;
        dialog.Create(nullptr, false);
        auto* edit = dialog.GetControl<QLineEdit>(CEditNameDlg::IDC_NAME);
        QWidget* ok = dialog.GetDlgItem(IDOK);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("Me")) << c.typed;
        EXPECT_FALSE(ok->isEnabled()) << "before any change";
        // Clearing first means that the typed text is the whole name. For the first case it is the
        // old name again, and OK still becomes usable, because whether the name differs is checked
        // only on the click.
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_TRUE(ok->isEnabled()) << "typing enables OK";
        // 0 stands for a dialog that has not ended, so a 0 after the click shows that it stayed
        // open.
        dialog.setResult(0);
        // Qt ignores click() on a disabled button, so this relies on the enabled state checked
        // just above.
        static_cast<QAbstractButton*>(ok)->click();
        EXPECT_EQ(dialog.result(), c.result) << c.typed;
        EXPECT_EQ(dialog.m_strName, QString::fromUtf8(c.name)) << c.typed;
        if (c.result == 0) {
            EXPECT_EQ(boxes, std::vector<QString>{g_Allert_EditName}) << "a clash is told";
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed)) << "the typed text stays as it was";
        } else {
            EXPECT_TRUE(boxes.empty()) << c.typed;
        }
    }
    // The handler refers to the local list of texts, so it must be replaced before that list goes
    // out of scope.
    SetMessageBoxHandler(previous);
}

TEST_F(UserListWindowTest, TheStatusListShowsInvitedAccountsPresentOrAbsent)
{
    // This is the account id that invitations refer to, not the meeting id 21. It is what links
    // Dan to the entry with userid 5.
    User(kDan)->SetBuddyID(5);
    AMFVariant related = AMFVariant::MakeArray();
    // The first pair spells out its type so that the others can be written as bare braces. The
    // entries cover an account that is present, one that is absent and a userid that is no number.
    for (const auto& [userid, nickname] : {std::pair{"5", "Dan's account"}, {"9", "Gone"}, {"guest", "Not a number"}}) {
        AMFVariant entry = AMFVariant::MakeObject();
        entry["userid"] = userid;
        entry["nickname"] = nickname;
        related.PushToArray(entry);
    }
    // Set before the dialog is created, so both of its lists are filled with the invitations
    // known.
    CParticipantManager::GetInstance()->SetRelatedUsers(related);
    CUserStatusDlg dialog;
    dialog.Create(nullptr, false);
    // Joins the cells of a row with a bar, so that a whole list can be compared at once.
    auto cells = [](CListCtrlEx* list, int columns) {
        std::vector<std::string> out;
        for (int row = 0; row < list->rowCount(); ++row) {
            std::string line;
            for (int column = 0; column < columns; ++column)
                line += (column ? "|" : "") + CUserStatusDlg::CellText(list, row, column).toStdString();
            out.push_back(line);
        }
        return out;
    };
    const std::string present = g_TBM_label_reported.toStdString();
    const std::string absent = g_TBM_label_noreport.toStdString();
    // The absent accounts come before the present one. Dan is listed under his name in the
    // meeting, while an absent account has only the nickname of its entry.
    EXPECT_EQ(cells(dialog.RelatedList(), 2),
              (std::vector<std::string>{"Not a number|" + absent, "Gone|" + absent, "Dan|" + present}));
    // Dan is missing here because he is already in the other list; nobody appears in both.
    EXPECT_EQ(cells(dialog.OthersList(), 1), (std::vector<std::string>{"Me", "anna", "Bob"}))
        << "guests stay uninvited whatever text a userid holds";
}

} // namespace
