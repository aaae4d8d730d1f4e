/*
 * Checks the rules around the participant list: which menu items a row offers, what a chosen
 * command asks for, and how the status list and the user picker are filled. The menu and command
 * tests pass plain structs to pure functions. The status and picker tests fill the
 * CParticipantManager singleton through the UserTableTest helpers, and its TearDown destroys that
 * instance so that no participant reaches the next test.
 */
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "SelectableUsers.h"
#include "UserListCommand.h"
#include "UserListCommands.h"
#include "UserMenuState.h"
#include "UserStatusRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kLocal = 10;
constexpr uint32_t kOther = 11;

// Which of the seven switched items are enabled, in the order
// speak, control, operate, change chairman, kick out, settings, whisper.
std::string EnabledItems(const UserMenuState& state)
{
    // Gives one digit per item, so a whole menu is compared as a string: "0000100" means that kick
    // out alone is enabled. An item without an answer would count as disabled.
    std::string out;
    for (const int command : {ID_USERLIST_SPEAK, ID_USERLIST_CONTROL, ID_USERLIST_OPERATE, ID_USERLIST_CHANGE_CHAIRMAN,
                              ID_USERLIST_KICKOUT, ID_USERLIST_SETTINGS, ID_USERLIST_WHISPER})
        out += state.Enabled(command).value_or(false) ? '1' : '0';
    return out;
}

TEST(UserMenuStateTest, ChairmanOrNotByKindAuditAndOwnRow)
{
    struct Case
    {
        const char* what;
        bool chairman;
        int kind;
        int role;
        bool own;
        const char* enabled;  // speak control operate chair kick settings whisper
        bool hangUp;
    };
    // For the chairman's own row, "1110010" leaves out the handover, kick out and whisper, which
    // need another participant. For an audit participant, "1000101" keeps speak, kick out and
    // whisper, which do not look at the role.
    const Case cases[] = {
        {"chairman, attendee", true, 0, 0, false, "1111111", false},
        {"chairman, own row", true, 0, 1, true, "1110010", false},
        {"chairman, audit participant", true, 0, 2, false, "1000101", false},
        {"chairman, telephone", true, 3, 0, false, "0000100", true},
        {"chairman, H.323", true, 4, 0, false, "0000100", true},
        {"chairman, own row of a telephone kind", true, 3, 0, true, "0000000", true},
        {"attendee, another attendee", false, 0, 0, false, "0000001", false},
        {"attendee, own row", false, 0, 0, true, "0000010", false},
        {"attendee, audit participant", false, 0, 2, false, "0000001", false},
        {"attendee, telephone", false, 3, 0, false, "0000000", true},
        {"attendee, H.323", false, 4, 0, false, "0000000", true},
    };
    for (const Case& c : cases) {
        UserMenuSubject row;
        row.userId = c.own ? kLocal : kOther;
        row.runtimeType = c.kind;
        row.role = c.role;
        // Without a microphone the speak digit would be 0 in each case and the test could not tell
        // a telephone from an attendee.
        row.audioStatus = 1;
        // The private chat right is given throughout, so a 0 for whisper comes from the kind of
        // row or from the row being the viewer's own.
        const UserMenuState state = ComputeUserMenuState(row, {c.chairman, kLocal, true});
        EXPECT_TRUE(state.show) << c.what;
        EXPECT_EQ(EnabledItems(state), c.enabled) << c.what;
        EXPECT_EQ(state.hangUpText, c.hangUp) << c.what;
        // An empty optional equals neither true nor false, so this also fails if the command is
        // unknown to Enabled.
        EXPECT_EQ(state.Enabled(ID_USERLIST_H323_VIDEO), c.chairman) << "the H.323 display is the chairman's";
    }
}

TEST(UserMenuStateTest, NoMenuForCameraRowsMissingRecordsAndLeavers)
{
    struct Case
    {
        const char* what;
        bool hasRecord;
        bool cameraRow;
        bool inTable;
    };
    // Each case breaks one of the conditions for showing a menu; the case without a record leaves
    // the other two fields at values that would pass.
    const Case cases[] = {{"camera row", true, true, true}, {"no record", false, false, true}, {"gone", true, false, false}};
    for (const Case& c : cases) {
        UserMenuSubject row;
        row.hasRecord = c.hasRecord;
        row.cameraRow = c.cameraRow;
        row.inTable = c.inTable;
        // The viewer is a chairman with the chat right, so the menu can be hidden on account of
        // the row alone.
        EXPECT_FALSE(ComputeUserMenuState(row, {true, kLocal, true}).show) << c.what;
    }
}

TEST(UserMenuStateTest, ChecksFollowTheRightsAndTheMicrophone)
{
    struct Case
    {
        const char* what;
        int audio;
        int floor;
        int control;
        int operate;
        std::optional<bool> speak;
        bool controlMark;
        bool operateMark;
        bool speakEnabled;
    };
    // The control holder has operate status 0 and still gets the operate mark, because control
    // implies it. A control status of 2 is a request and sets no mark.
    const Case cases[] = {
        {"speaking", 1, 1, 0, 0, true, false, false, true},
        {"microphone, no floor", 1, 0, 0, 0, false, false, false, true},
        {"no microphone: the floor mark stays", 0, 1, 0, 0, std::nullopt, false, false, false},
        {"control holder: both marks", 1, 0, 1, 0, false, true, true, true},
        {"operate holder", 1, 0, 0, 1, false, false, true, true},
        {"asking for control", 1, 0, 2, 0, false, false, false, true},
    };
    for (const Case& c : cases) {
        UserMenuSubject row;
        row.userId = kOther;
        row.audioStatus = c.audio;
        row.floorStatus = c.floor;
        row.controlStatus = c.control;
        row.operateStatus = c.operate;
        // With the chairman as viewer and a row of kind 0, speakEnabled depends on nothing but the
        // microphone.
        const UserMenuState state = ComputeUserMenuState(row, {true, kLocal, false});
        // Compared as an optional, so that "leave the mark as it was" (nullopt) is told apart from
        // "clear it" (false).
        EXPECT_EQ(state.speakChecked, c.speak) << c.what;
        EXPECT_EQ(state.controlChecked, c.controlMark) << c.what;
        EXPECT_EQ(state.operateChecked, c.operateMark) << c.what;
        EXPECT_EQ(state.speakEnabled, c.speakEnabled) << c.what;
    }
}

TEST(UserMenuStateTest, PrivateChatNeedsTheRightAndNoOpenChat)
{
    struct Case
    {
        bool chairman;
        bool allowed;
        bool open;
        bool enabled;
    };
    // The values are chairman, allowed, open and enabled. The fourth case shows that the chairman
    // needs no right; the third and fifth show that an open chat disables the item for both kinds
    // of viewer.
    const Case cases[] = {{false, true, false, true}, {false, false, false, false}, {false, true, true, false},
                          {true, false, false, true},  {true, false, true, false}};
    for (const Case& c : cases) {
        UserMenuSubject row;
        row.userId = kOther;
        row.privateChatOpen = c.open;
        EXPECT_EQ(ComputeUserMenuState(row, {c.chairman, kLocal, c.allowed}).whisperEnabled, c.enabled)
            << c.chairman << c.allowed << c.open;
    }
}

TEST(UserListCommandTest, CommandsMapToWhatTheyAskOfTheServer)
{
    using S = UserCommandAction::Signal;
    using Send = UserCommandAction::Send;
    // A small stand-alone summary, enough to recognise in the action when a grant carries it.
    AMFVariant info = AMFVariant::MakeObject();
    info["m_MeetBuddyID"] = kOther;
    struct Case
    {
        const char* what;
        int command;
        bool wasChecked;
        int kind;
        bool own;
        S signal;
        Send send;
        bool toggles;
    };
    // Each of the three rights appears twice, unmarked and marked, because the earlier mark
    // decides between granting and withdrawing. The kick-out command appears three times, because
    // the participant's kind decides how he leaves.
    const Case cases[] = {
        {"give the floor", ID_USERLIST_SPEAK, false, 0, false, S::DropOldestSpeaker, Send::GrantFloor, true},
        {"take the floor", ID_USERLIST_SPEAK, true, 0, false, S::None, Send::DropFromFloor, true},
        {"give control", ID_USERLIST_CONTROL, false, 0, false, S::RevokeControl, Send::GrantControl, true},
        {"take control", ID_USERLIST_CONTROL, true, 0, false, S::None, Send::WithdrawControl, true},
        {"give operate", ID_USERLIST_OPERATE, false, 0, false, S::None, Send::GrantOperate, true},
        {"take operate", ID_USERLIST_OPERATE, true, 0, false, S::None, Send::WithdrawOperate, true},
        {"hand over", ID_USERLIST_CHANGE_CHAIRMAN, false, 0, false, S::ChangeChairman, Send::None, false},
        {"send away", ID_USERLIST_KICKOUT, false, 0, false, S::None, Send::SendAway, false},
        {"hang up a telephone", ID_USERLIST_KICKOUT, false, 3, false, S::None, Send::HangUpPhone, false},
        {"hang up H.323", ID_USERLIST_KICKOUT, false, 4, false, S::None, Send::HangUpH323, false},
        {"private chat", ID_USERLIST_WHISPER, false, 0, false, S::PrivateChat, Send::None, false},
        {"own settings", ID_USERLIST_SETTINGS, false, 0, true, S::ShowSettings, Send::None, false},
        {"another's settings", ID_USERLIST_SETTINGS, false, 0, false, S::RemoteSettings, Send::None, false},
        {"H.323 video", ID_USERLIST_H323_VIDEO, false, 4, false, S::None, Send::ShowH323Video, false},
    };
    for (const Case& c : cases) {
        UserCommandSubject subject;
        subject.userId = kOther;
        subject.runtimeType = c.kind;
        // Number and summary are set in every case, so their absence from an action shows that
        // MapUserCommand did not copy them.
        subject.telNumber = "2745";
        subject.ownRow = c.own;
        subject.userInfo = info;
        const UserCommandAction action = MapUserCommand(c.command, c.wasChecked, subject);
        EXPECT_EQ(action.signal, c.signal) << c.what;
        EXPECT_EQ(action.send, c.send) << c.what;
        EXPECT_EQ(action.toggleCheck, c.toggles) << c.what;
        EXPECT_EQ(action.userId, kOther) << c.what;
        // Only a grant carries the summary; only a hang-up the callee's number.
        const bool grant = c.send == Send::GrantFloor || c.send == Send::GrantControl || c.send == Send::GrantOperate;
        // An action without a summary keeps its default AMFVariant, which serializes as "null".
        EXPECT_EQ(action.userInfo.SerializeToJSON(), grant ? R"({"m_MeetBuddyID":11})" : "null") << c.what;
        const bool hangUp = c.send == Send::HangUpPhone || c.send == Send::HangUpH323;
        EXPECT_EQ(action.telNumber, hangUp ? "2745" : "") << c.what;
    }
    UserCommandSubject gone;
    gone.userId = kOther;
    // The kind stays 0, so the command would give SendAway if the participant were still in the
    // table.
    gone.inTable = false;
    EXPECT_EQ(MapUserCommand(ID_USERLIST_KICKOUT, false, gone).send, Send::None) << "a leaver is not sent away";
}

class UserTableTest : public ::testing::Test
{
protected:
    // The manager is shared by the whole process, so what one test adds must go before the next
    // one starts.
    void TearDown() override { CParticipantManager::DestroyInstance(); }

    // Adds a participant built from the same keys as a server record. The id identifies him in the
    // meeting, while the account is what the invited list is matched against; the two differ on
    // purpose in these tests.
    static void Add(uint32_t id, const char* name, uint32_t account, int role = 0)
    {
        AMFVariant param = AMFVariant::MakeObject();
        param["m_MeetBuddyID"] = id;
        param["m_NickName"] = name;
        param["m_BuddyID"] = account;
        param["m_UserType"] = role;
        CParticipantManager::GetInstance()->AddUser(std::make_unique<CParticipant>(param), id == kLocal);
    }
    // The user id is an AMFVariant so that a test can pass it as a number or as text.
    static void Related(std::initializer_list<std::pair<AMFVariant, const char*>> entries)
    {
        AMFVariant list = AMFVariant::MakeArray();
        for (const auto& [userid, nickname] : entries) {
            AMFVariant entry = AMFVariant::MakeObject();
            entry["userid"] = userid;
            entry["nickname"] = nickname;
            list.PushToArray(entry);
        }
        CParticipantManager::GetInstance()->SetRelatedUsers(list);
    }
    // Writes a related user as the name with "+" when present or "-" when absent, then a bar, then
    // the others: "Five- Me+ | Guest" has one absent, one present and one uninvited.
    static std::string Describe(const UserStatusRows& rows)
    {
        std::string out;
        for (const UserStatusRow& row : rows.related)
            out += row.name.toStdString() + (row.present ? "+ " : "- ");
        out += "|";
        for (const QString& name : rows.others)
            out += " " + name.toStdString();
        return out;
    }
};

TEST_F(UserTableTest, StatusListPutsTheAbsentFirstInReverseAndTheUninvitedApart)
{
    Add(kLocal, "Me", 1);
    // Account 0 matters here: if the text "six" were read as 0, it would match this guest.
    Add(12, "Guest", 0);
    Add(13, "Alice", 2);
    Add(14, "Stranger", 99);
    // Accounts 5 and 7 have no participant. Account 2 is listed twice, as text with blanks and as
    // a number, and gives two rows, since entries are not merged.
    Related({{AMFVariant("1"), "me"},
             {AMFVariant("5"), "Five"},
             {AMFVariant(" 2 "), "alice"},
             {AMFVariant("six"), "Not a number"},
             {AMFVariant(2), "alice again"},
             {AMFVariant("7"), "Seven"}});
    // Present users show the participant's nickname ("Me", "Alice"), absent ones the nickname from
    // the list. The absent entries Five, Not a number, Seven come out in reverse.
    EXPECT_EQ(Describe(BuildUserStatusRows(*CParticipantManager::GetInstance())),
              "Seven- Not a number- Five- Me+ Alice+ Alice+ | Guest Stranger")
        << "a userid that is not a number is nobody, the guest stays uninvited";
}

TEST_F(UserTableTest, StatusListWithoutInvitedUsersListsEverybodyApart)
{
    Add(kLocal, "Me", 1);
    Add(12, "Guest", 0);
    // The local participant is listed as well: BuildUserStatusRows makes no exception for him.
    EXPECT_EQ(Describe(BuildUserStatusRows(*CParticipantManager::GetInstance())), "| Me Guest");
}

TEST_F(UserTableTest, PickerOffersOthersButNotAuditParticipants)
{
    Add(kLocal, "Me", 1);
    // The chairman (role 1) is offered like an attendee; the picker leaves out role 2 and the
    // local id.
    Add(12, "Chair", 2, 1);
    Add(13, "Audit", 3, 2);
    Add(14, "Bob", 4);
    std::vector<std::pair<uint32_t, std::string>> offered;
    for (const SelectableUser& user : SelectableUsers(*CParticipantManager::GetInstance(), kLocal))
        offered.emplace_back(user.userId, user.name.toStdString());
    EXPECT_EQ(offered, (std::vector<std::pair<uint32_t, std::string>>{{12, "Chair"}, {14, "Bob"}}));
    // Starts again with an empty table, to check that a meeting with just the local participant
    // and an audit participant offers nobody.
    CParticipantManager::DestroyInstance();
    Add(kLocal, "Me", 1);
    Add(13, "Audit", 3, 2);
    EXPECT_TRUE(SelectableUsers(*CParticipantManager::GetInstance(), kLocal).empty());
}

} // namespace
