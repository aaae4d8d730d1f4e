// Gallery pages of the participant list, its context menu, the user status
// list and the user picker.
#include "CListCtrlEx.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CEditNameDlg.h"
#include "CSelectUserDlg.h"
#include "CUserListDlg.h"
#include "CUserStatusDlg.h"
#include "GalleryRegistry.h"
#include "SkinKit.h"
#include "TestMeetingCore.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>

namespace {

// The id of the local participant. SetUpPeople() compares each row with it to pick the one that is
// marked local and may be given the chair.
constexpr uint32_t kLocal = 30;

// One row of the table below. SetUpPeople() turns role into the user type, kind into the runtime
// type, floor into the published audio state and account into the buddy id. The remaining numbers
// go to the setters of the same names, so a column put in the wrong place still compiles and draws
// another state.
struct Person
{
    uint32_t id;
    const char* english;
    const char* chinese;
    int role;
    int kind;
    int floor;
    int control;
    int operate;
    int video;
    uint32_t account;
};

// Every row state the list draws: chairman, rights held and asked for,
// attendees, audit, telephone and H.323 participants, a second camera.
constexpr Person kPeople[] = {
    {kLocal, "Me", "我", 0, 0, 0, 0, 0, 1, 1},
    {31, "Chair Chen", "陈主持", 1, 0, 1, 0, 0, 2, 2},
    {32, "Ann (control)", "安妮（控制）", 0, 0, 0, 1, 0, 1, 3},
    {33, "Bob (asks to speak)", "鲍勃（申请发言）", 0, 0, 2, 0, 0, 0, 0},
    {34, "Carl (operates)", "卡尔（操作）", 0, 0, 0, 0, 1, 1, 5},
    {35, "Listener", "旁听者", 2, 0, 0, 0, 0, 0, 6},
    {36, "Phone 5551234", "电话 5551234", 0, 3, 1, 0, 0, 0, 0},
    {37, "Room terminal", "会议室终端", 0, 4, 0, 0, 0, 1, 0},
};

// Builds the participant table anew from kPeople, with names in the language of the page. With
// localChairman set, the local row gets user type 1 in place of its role 0, and the other rows
// keep theirs. The lists and dialogs read this table, so a page calls this before it creates them.
void SetUpPeople(GalleryContext& context, bool localChairman)
{
    // The table is one instance for the whole program. Without this, users of an earlier page
    // would still be in it.
    CParticipantManager::DestroyInstance();
    CParticipantManager* table = CParticipantManager::GetInstance();
    for (const Person& person : kPeople) {
        AMFVariant param = AMFVariant::MakeObject();
        param["m_MeetBuddyID"] = person.id;
        // The source strings are UTF-8, and toStdString() gives UTF-8 again, so the Chinese names
        // come through whole.
        param["m_NickName"] = context.Text(QString::fromUtf8(person.english), QString::fromUtf8(person.chinese)).toStdString();
        param["m_UserType"] = person.id == kLocal && localChairman ? 1 : person.role;
        param["m_RuntimeType"] = person.kind;
        param["m_BuddyID"] = person.account;
        param["m_AudioStatus"] = 1;
        auto record = std::make_unique<CParticipant>(param);
        // The chair comes from the bus, never from the description.
        record->SetUserType(person.id == kLocal && localChairman ? 1 : person.role);
        record->SetPublishedAudio(person.floor);
        record->SetControlStatus(person.control);
        record->SetOperateStatus(person.operate);
        record->SetVideoStatus(person.video, 0);
        if (person.id == kLocal)
            record->SetLocal();
        // Ownership passes to the table here and record is empty afterwards, so every setter has
        // to come before this line. Later changes go through FindUser().
        table->AddUser(std::move(record), person.id == kLocal);
    }
    table->SetLocalUserID(kLocal);
}

// Adds a row for each user in the table, in the table's order. SetUpPeople() has to have run, or
// the list stays empty.
void Fill(CUserListDlg& list)
{
    for (const CParticipant* participant : CParticipantManager::GetInstance()->GetUsers())
        list.AddUserRow(participant, true);
}

// Takes the context menu of one participant's row. The row is looked up by participant id, because
// its position is up to the list. If no row has the id, or the list prepares no menu for it, no
// picture is taken.
void ShootMenu(GalleryContext& context, CUserListDlg& list, uint32_t id, const char* state)
{
    for (int row = 0; row < list.GetRowCount(); ++row) {
        if (list.GetRowParticipant(row) != id)
            continue;
        // The row is selected first, as a right click would leave it, and the menu is then
        // prepared for that same row.
        list.SelectRow(row);
        if (!list.PrepareContextMenu(row))
            return;
        QMenu* menu = list.ContextMenu();
        dsSkinMenu(menu);
        // popup() does not wait for a choice. The events are then processed so that the menu is
        // drawn before the picture.
        menu->popup(QPoint(20, 20));
        QApplication::processEvents();
        context.Shot(QString::fromLatin1(state), *menu);
        menu->hide();
        return;
    }
}

} // namespace

GALLERY_PAGE("user-list")
{
    SetUpPeople(context, false);
    TestMeetingCore core;
    // Switched on before the list is created, so the list finds it on from the start.
    core.m_features.multiStream = true;
    CUserListDlg list(core, core.Door());
    list.Create(nullptr, false);
    list.resize(240, 420);
    Fill(list);
    // Two cameras for Carl, which give the page its rows of further cameras.
    AMFVariant cameras = AMFVariant::MakeArray();
    for (const char* name : {"Front", "Document camera"}) {
        AMFVariant camera = AMFVariant::MakeObject();
        camera["DeviceName"] = name;
        cameras.PushToArray(camera);
    }
    // FindUser() is used without a check, so id 34 has to stay in kPeople.
    CParticipant* carl = CParticipantManager::GetInstance()->FindUser(34);
    carl->SetCamList(cameras);
    list.AddCameraRows(carl, cameras);
    context.Shot(QStringLiteral("row-states"), list);
    // The names are in the page's language, so the search text has to be too: "an" is there for
    // Ann, and 安 for 安妮.
    list.SetSearchText(context.Text(QStringLiteral("an"), QStringLiteral("安")));
    context.Shot(QStringLiteral("search"), list);
    CParticipantManager::DestroyInstance();
}

GALLERY_PAGE("user-list-menu")
{
    // Each round builds the people and the list again, since the local user's role is fixed when
    // the records are made. The same attendee, 32, is then taken once as the chairman sees her and
    // once as another attendee does.
    for (const bool chairman : {true, false}) {
        SetUpPeople(context, chairman);
        TestMeetingCore core;
        CUserListDlg list(core, core.Door());
        list.Create(nullptr, false);
        list.resize(240, 420);
        // Set before the menus are prepared, so that they are built with private chat allowed.
        list.SetPrivateChatAllowed(true);
        Fill(list);
        if (chairman) {
            ShootMenu(context, list, 32, "chairman-on-attendee");
            ShootMenu(context, list, 36, "chairman-on-telephone");
        } else {
            ShootMenu(context, list, 32, "attendee-on-attendee");
            ShootMenu(context, list, kLocal, "attendee-on-own-row");
        }
    }
    CParticipantManager::DestroyInstance();
}

GALLERY_PAGE("user-status")
{
    SetUpPeople(context, true);
    AMFVariant related = AMFVariant::MakeArray();
    // The user ids match the account column of kPeople: "1", "2" and "3" belong to Me, Chair Chen
    // and Ann, who are in the meeting. No row has account 77 or 78, so those two are the absent
    // ones. They stand between the others, which shows how the dialog orders a mixed list.
    const std::pair<const char*, const char*> invited[] = {
        {"1", "Me"}, {"2", "Chair Chen"}, {"77", "Absent Alice"}, {"3", "Ann"}, {"78", "Absent Ben"}};
    for (const auto& [userid, nickname] : invited) {
        AMFVariant entry = AMFVariant::MakeObject();
        entry["userid"] = userid;
        entry["nickname"] = nickname;
        related.PushToArray(entry);
    }
    // The invited users are stored in the table before the dialog is made, because the dialog is
    // handed nothing and has to find them there.
    CParticipantManager::GetInstance()->SetRelatedUsers(related);
    CUserStatusDlg dialog;
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("present-and-absent"), dialog);
    CParticipantManager::DestroyInstance();
}

GALLERY_PAGE("user-picker")
{
    SetUpPeople(context, false);
    CSelectUserDlg dialog;
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("others"), dialog);
    // Rows count from 0, so this picks the second one.
    dialog.List()->selectRow(1);
    context.Shot(QStringLiteral("picked"), dialog);
    CParticipantManager::DestroyInstance();
}

GALLERY_PAGE("edit-name")
{
    SetUpPeople(context, false);
    CEditNameDlg dialog;
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("current-name"), dialog);
    if (auto* edit = dialog.GetControl<QLineEdit>(CEditNameDlg::IDC_NAME)) {
        edit->setText(context.Text(QStringLiteral("Me, Product Planning (Berlin office)"), QStringLiteral("我（柏林办公室产品规划部）")));
        // The handler is called directly, so the dialog takes in the new text without relying on
        // which signals setText() sends. It emits textChanged but not textEdited.
        dialog.OnNameChanged();
    }
    context.Shot(QStringLiteral("long-name-typed"), dialog);
    CParticipantManager::DestroyInstance();
}
