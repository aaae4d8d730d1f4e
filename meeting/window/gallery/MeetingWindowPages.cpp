// Gallery pages of the meeting window and its bottom bar.
#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "GalleryRegistry.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "TestMeetingCore.h"

#include <QAbstractSlider>

// Puts the meeting window and its bottom bar into fixed states and takes a named shot of each. The
// window page carries one dialog from the joining state to a filled participant list, so its steps
// build on each other; it also changes the program's meeting address, message box handler and
// participant table. The bar page works without that window, giving its bars a test core whose
// feature flags are set first.
GALLERY_PAGE("meeting-window")
{
    // Without a meeting address or media client: the window as the join
    // leaves it before the server answers.
    theApp.m_strMeetingAddress = QStringLiteral("ivra://127.0.0.1:1/1001/Ann/0/0/45/1/0/");
    // The configuration request finds no server: its failure must not stop the gallery.
    const MessageBoxHandler previous = SetMessageBoxHandler([](QWidget*, const QString&, const QString&, unsigned) { return IDOK; });
    CMeetingMainDlg dialog;
    dialog.Create(nullptr, false);
    dialog.resize(1200, 700);
    dialog.m_Panels.m_pBottomDlg->SetMeetingName(context.Text(QStringLiteral("Demo meeting"), QStringLiteral("演示会议")));
    dialog.m_Panels.m_pBottomDlg->SetStatusText(g_Caption_MeetingDlg_LoginInfo);
    // The arguments are information, speaker, schedule and name; the middle two stay empty.
    dialog.m_Panels.m_pDataDlg->SetMeetingInfo(context.Text(QStringLiteral("Quarterly review"), QStringLiteral("季度回顾")).toStdString(),
                                      "", "", context.Text(QStringLiteral("Demo meeting"), QStringLiteral("演示会议")).toStdString());
    dialog.m_Panels.m_pDocListDlg->NewWhiteboardPage();
    dialog.ShowLocalNotice(g_ConnectServet_Text + QStringLiteral("1") + g_ConnectServet_Server);
    dialog.Layout();
    context.Shot(QStringLiteral("joining"), dialog);

    // Five participants: chairman, attendee, audit, telephone, two cameras.
    struct Person
    {
        uint32_t id;
        const char* english;
        const char* chinese;
        int role;
        int kind;
    };
    // Role goes into m_UserType and kind into m_RuntimeType. Row 21 has the same role and kind as
    // row 22; it becomes chairman only through SetUserType in the loop.
    const Person people[] = {
        {21, "Chair Chen", "陈主持", 0, 0},
        {22, "Ann", "安妮", 0, 0},
        {23, "Listener", "旁听者", 2, 0},
        {24, "Phone 5551234", "电话 5551234", 0, 3},
        {25, "Two Cameras", "双摄像头", 0, 0},
    };
    for (const Person& person : people) {
        AMFVariant param = AMFVariant::MakeObject();
        param["m_MeetBuddyID"] = person.id;
        param["m_NickName"] = context.Text(QString::fromUtf8(person.english), QString::fromUtf8(person.chinese)).toStdString();
        param["m_UserType"] = person.role;
        param["m_RuntimeType"] = person.kind;
        // The table takes over the new record; the returned pointer serves the list calls below.
        CParticipant* record = CParticipantManager::GetInstance()->AddUser(std::make_unique<CParticipant>(param), false);
        // Set before AddUserRow, so the row is added from a record already marked as chairman.
        if (person.id == 21)
            record->SetUserType(CParticipant::kChairman);
        dialog.m_Panels.m_pUserListDlg->AddUserRow(record, true);
        // The same two-entry array goes to the list for its camera rows and to the record.
        if (person.id == 25) {
            AMFVariant cameras = AMFVariant::MakeArray();
            for (const char* camera : {"Front", "Document camera"}) {
                AMFVariant entry = AMFVariant::MakeObject();
                entry["DeviceName"] = camera;
                cameras.PushToArray(entry);
            }
            dialog.m_Panels.m_pUserListDlg->AddCameraRows(record, cameras);
            record->SetCamList(cameras);
        }
    }
    context.Shot(QStringLiteral("five-participants"), dialog);
    SetMessageBoxHandler(previous);
}

GALLERY_PAGE("bottom-bar")
{
    struct State
    {
        const char* name;
        bool audio;
        bool chat;
        bool audit;
    };
    const State states[] = {
        {"audio", true, true, false},
        {"no-audio", false, true, false},
        {"audit", true, true, true},
    };
    TestMeetingCore core;
    // Each state gets a fresh bar, so nothing set for one shot carries into the next.
    for (const State& state : states) {
        core.m_features.audio = state.audio;
        core.m_features.textChat = state.chat;
        CBottomDlg bar(core);
        bar.m_bLocalUserAudit = state.audit;
        bar.Create(nullptr, false);
        bar.resize(1200, 30);
        bar.SetMeetingName(context.Text(QStringLiteral("Demo meeting"), QStringLiteral("演示会议")));
        bar.SetStatusText(g_Caption_MeetingDlg_LoginInfo);
        bar.SetLiveState(0);
        // The two values add up to 3600, as do 30 and 3570 in the last shot.
        bar.SetClockText(754, 2846);
        bar.SetMicLevel(40);
        context.Shot(QString::fromLatin1(state.name), bar);
    }
    // Set again so the shots below don't depend on which state the table ends with.
    core.m_features.audio = true;
    core.m_features.textChat = true;
    // This bar serves both remaining shots: the second keeps the meeting name and changes only
    // live state, buttons and clock.
    CBottomDlg bar(core);
    bar.Create(nullptr, false);
    bar.resize(1200, 30);
    bar.SetMeetingName(context.Text(QStringLiteral("Demo meeting"), QStringLiteral("演示会议")));
    bar.SetClockText(600, 0);
    bar.SetLiveState(1);
    context.Shot(QStringLiteral("before-start-live"), bar);
    bar.SetLiveState(2);
    bar.OnMicButton();
    bar.OnSpeakerButton();
    bar.SetClockText(30, 3570);
    context.Shot(QStringLiteral("paused-muted"), bar);
}
