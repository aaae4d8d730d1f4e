// The meeting window's flows that no other journey walks. In 1001: the
// video panel's own full-screen button; video synchronised by hand, the
// chairman's camera sent to everybody from its tile's menu, made the main
// video, and taken back; a look at the other's devices from her tile; the
// rotation under automatic synchronisation; the meeting mode back to free;
// the media sharing panel closed; the whole screen shared with the desktop
// button; a system broadcast kept for later joiners; the room locked, so
// that a late comer is turned away with the reason; an address of a meeting
// the server does not know. In the live meeting 1002: the web viewers' list
// and count shown and taken back, following the chairman's videos and layout
// and no longer, the recordings page refreshed, a question given to an
// answerer, an H.323 terminal called, a second participant who comes to take
// the chair refused, and the broadcast's end told to the others when its
// chairman leaves. A
// participant's picture chosen in the settings and given up again: the
// others see her camera once more. On two monitors, the video panel shown on
// the other one maximises and restores with its own button.

#include "Journey.h"
#include "JourneyControls.h"
#include "JourneyFileDialog.h"
#include "TestTimeScale.h"

#include <QTemporaryDir>

#include <QJsonArray>

namespace {

constexpr int kDesktopButton = 1069;
constexpr int kCameraChoice = 1169;
constexpr int kToNewUsers = 1300;
constexpr int kVodRecords = 1266;

// A point inside the participant's row of the list.
QPoint InRow(const QJsonObject& row)
{
    const QJsonArray rect = row[QStringLiteral("rect")].toArray();
    if (rect.size() != 4)
        return {};
    return QPoint(rect[0].toInt() + rect[2].toInt() / 3, rect[1].toInt() + rect[3].toInt() / 2);
}

// Two monitors side by side, as Qt's xcb platform sees two RandR monitors.
class TwoMonitorWindowJourney : public Journey
{
protected:
    TwoMonitorWindowJourney() { m_display.SetMonitors(2); }
};

} // namespace

TEST_F(Journey, TheChairmanSynchronisesVideoFreesTheMeetingAndLocksTheRoom)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    const int annId = RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("user")].toInt();
    const int beaId = RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("user")].toInt();
    ASSERT_NE(annId, 0);
    ASSERT_NE(beaId, 0);
    for (JourneyParticipant* participant : {&ann, &bea}) {
        participant->Raise(MeetingTitle());
        ASSERT_TRUE(ChooseFromMenu(*participant, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    }

    // The video panel's own button takes it to the whole display and back.
    ann.Raise(MeetingTitle());
    const QRect docked = ann.Rect(QStringLiteral("CVideoPanelDlg"));
    ASSERT_TRUE(docked.isValid());
    ann.Click(QStringLiteral("CVideoPanelDlg"), kPanelMaximize);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")).width() > docked.width(); }, 5000))
        << "the video panel stayed " << docked.width() << " wide";
    EXPECT_EQ(ann.Texts(QStringLiteral("CVideoPanelDlg"), kPanelMaximize).join(QString()), Text("VM_toolTip_MaxSizeReturn"));
    Step(QStringLiteral("Ann's video panel fills the display"));
    ann.Click(QStringLiteral("CVideoPanelDlg"), kPanelMaximize);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")) == docked; }, 5000))
        << "the video panel did not go back to its place";
    // The panel back in the window takes the keyboard a moment later; the
    // window is raised again once it has.
    WaitUntil([] { return false; }, 500);

    // Synchronised video by hand: everybody is told, and only what the
    // chairman sends shows.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_SyncMode"), Text("TBM_label_manualSyncVideo")}));
    ASSERT_TRUE(WaitUntil([&] { return ChatShows(bea, Text("MRC_synchronizeVideo")); }, 10000))
        << bea.Texts(QStringLiteral("CExchangeAreaDlg")).join(u'|').toStdString();
    Step(QStringLiteral("Bea is told the video is synchronised"), &bea, MeetingTitle());

    // Ann opens her own camera and sends it to everybody from its tile's menu.
    ann.Raise(MeetingTitle());
    ann.ClickAt(InRow(RosterRow(ann, QStringLiteral("Ann"))));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(annId).isValid(); }, 5000)) << "Ann has no preview";
    ann.RightClickAt(ann.VideoTile(annId).center());
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("ULM_menu_syncVideo")); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return bea.VideoTile(annId).isValid(); }, 15000)) << "Ann's camera never reached Bea";
    Step(QStringLiteral("Ann's camera synchronised to Bea"), &bea, MeetingTitle());

    // In synchronised video the chairman's main-video choice goes to everybody.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CVideoToolbarDlg"), kTileMainVideo);
    Step(QStringLiteral("Ann makes her camera the main video for everybody"), &ann, MeetingTitle());

    // The chairman looks at Bea's devices from her tile: Bea's program
    // answers with its settings, shown in his settings dialog.
    ann.Raise(MeetingTitle());
    ann.ClickAt(InRow(RosterRow(ann, QStringLiteral("Bea"))));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 10000)) << "no tile for Bea";
    // The dialog is known by its title: the menu closing and the tile's tool
    // tip are top-level windows of the program too, for a moment.
    const QString settings = Text("TBM_label_setting");
    ASSERT_FALSE(ann.HasWindow(settings));
    ann.RightClickAt(ann.VideoTile(beaId).center());
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("TBM_label_setting")); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(settings); }, 10000)) << ann.WindowTitles().join(u',').toStdString();
    Step(QStringLiteral("Bea's devices at the chairman's"), &ann, settings);
    ASSERT_TRUE(ann.Close(settings));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(settings); }, 5000));

    // Ann takes her camera back from everybody, then ends the synchronisation.
    ann.Raise(MeetingTitle());
    ann.RightClickAt(ann.VideoTile(annId).center());
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("ULM_menu_syncVideo")); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return !bea.VideoTile(annId).isValid(); }, 15000)) << "Ann's camera stayed at Bea's";
    Step(QStringLiteral("Ann's camera taken back"), &bea, MeetingTitle());
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_SyncMode"), Text("TBM_label_manualSyncVideo")}));
    ASSERT_TRUE(WaitUntil([&] { return ChatShows(bea, Text("MRC_cancelSynchronizeVideo")); }, 10000))
        << bea.Texts(QStringLiteral("CExchangeAreaDlg")).join(u'|').toStdString();
    Step(QStringLiteral("Bea is told the synchronisation ended"), &bea, MeetingTitle());

    // Automatic synchronisation lets the chairman rotate through the
    // cameras; each step of his rotation reaches everybody.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_SyncMode"), Text("TBM_label_phaseVideo")}));
    ASSERT_TRUE(WaitUntil([&] { return ChatShows(bea, Text("MRC_synchronizeVideo")); }, 10000));
    const QString rotation = Text("TbM_label_VideoCycle");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {rotation}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(rotation); }, 5000)) << "no rotation dialog";
    ann.Raise(rotation);
    ann.Click(QStringLiteral("CVidoeCycleDlg"), kCycleOk);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(rotation); }, 5000)) << "the rotation dialog stayed";
    EXPECT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 10000)) << "the rotation opened no camera";
    Step(QStringLiteral("the chairman's rotation under synchronised video"), &ann, MeetingTitle());
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("TbM_label_StopVideoCycle")}));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_SyncMode"), Text("TBM_label_phaseVideo")}));

    // Chairman control, then free mode again: Bea's menu check follows.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_MeetMode"), Text("TBM_label_speakerMode")}));
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_MeetMode"), Text("TBM_label_freeMode")}));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("Top_Menu_MeetMode")}));
    EXPECT_TRUE(WaitUntil([&] { return ann.Ask(QStringLiteral("menu ") + Text("TBM_label_freeMode"))[QStringLiteral("checked")].toBool(); },
                          5000));
    Step(QStringLiteral("free mode again"), &ann);
    ann.Key("Escape");
    ann.Key("Escape");

    // The media sharing panel from the tools menu; its close box hides it.
    const QString media = Text("Caption_MeetingDlg_ShareMedia");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {media}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(media); }, 5000)) << ann.WindowTitles().join(u',').toStdString();
    Step(QStringLiteral("the media sharing panel"), &ann, media);
    ASSERT_TRUE(ann.Close(media));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(media); }, 5000)) << "the panel stayed";

    // Ann shares her whole screen with the sharing page's desktop button:
    // Bea's page watches it; Ann's Share button stops it.
    const QString sharingTab = Text("MRC_APP_sharedApp");
    for (JourneyParticipant* participant : {&ann, &bea}) {
        participant->Raise(MeetingTitle());
        ASSERT_TRUE(ChooseFromMenu(*participant, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_data")}));
    }
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickTab(sharingTab); }, 5000)) << "no sharing tab";
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CAppShareAreaDlg"), kDesktopButton); }, 10000))
        << "the desktop button stays grey for the chairman";
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kDesktopButton);
    ASSERT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        return bea.Rect(QStringLiteral("CViewDlg")).isValid();
    }, 15000)) << "Bea never watched Ann's screen";
    Step(QStringLiteral("Bea watches Ann's screen"), &bea, MeetingTitle());
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareButton);
    EXPECT_TRUE(WaitUntil([&] {
        return ann.Texts(QStringLiteral("CAppShareAreaDlg"), kShareButton).join(QString()) == sharingTab.trimmed();
    }, 15000)) << "Ann's page is not idle";
    Step(QStringLiteral("Ann stopped sharing her screen"), &ann, MeetingTitle());

    // A system broadcast kept for later joiners reaches Bea as the meeting's item.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("TBM_label_SystemBroadCast")}));
    const QString broadcast = Text("CM_label_SysBrroadCast");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(broadcast); }, 5000)) << "no broadcast dialog";
    ann.Raise(broadcast);
    ann.Click(QStringLiteral("SysbroadCastDlg"), kToNewUsers);
    ann.Click(QStringLiteral("SysbroadCastDlg"), kBroadcastText);
    ann.Type(QStringLiteral("Lunch at one"));
    Step(QStringLiteral("Ann's broadcast for later joiners too"), &ann, broadcast);
    ASSERT_TRUE(ann.ClickButton(Text("CM_label_Send")));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(broadcast); }, 5000)) << "the broadcast dialog stayed";
    ASSERT_TRUE(WaitUntil([&] { return ChatShows(bea, QStringLiteral("Lunch at one")); }, 10000))
        << "Bea's chat lacks the broadcast";
    Step(QStringLiteral("Bea reads the kept broadcast"), &bea, MeetingTitle());

    // The room locked: a late comer is told so and his program ends.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("TBM_label_lockRoom")}));
    JourneyParticipant& cay = Participant(QStringLiteral("Cay"));
    ASSERT_TRUE(cay.Start({Address(QStringLiteral("1001"), QStringLiteral("Cay"), 3)}));
    const QString locked = Text("MRC_S2C_roomLocked");
    ASSERT_TRUE(WaitUntil([&] { return cay.Texts(QStringLiteral("QMessageBox")).contains(locked); }, 30000))
        << cay.WindowTitles().join(u',').toStdString() << "\n" << cay.Output().toStdString();
    Step(QStringLiteral("Cay finds the room locked"));
    ASSERT_TRUE(cay.ClickButton(Text("MRC_alert_ok")));
    int code = -1;
    ASSERT_TRUE(cay.WaitForExit(TestTimeScale::Ms(20000), &code));
    EXPECT_FALSE(RosterHas(ann, QStringLiteral("Cay")));

    // An address of a meeting the server does not know: no meeting window,
    // the reason, and the program ends.
    JourneyParticipant& dan = Participant(QStringLiteral("Dan"));
    ASSERT_TRUE(dan.Start({Address(QStringLiteral("9999"), QStringLiteral("Dan"), 4)}));
    const QString unknown = Text("MRC_S2C_meetingNotFound");
    ASSERT_TRUE(WaitUntil([&] { return dan.Texts(QStringLiteral("QMessageBox")).contains(unknown); }, 30000))
        << dan.WindowTitles().join(u',').toStdString() << "\n" << dan.Output().toStdString();
    EXPECT_FALSE(dan.HasWindow(MeetingTitle()));
    Step(QStringLiteral("Dan's meeting is unknown"));
    ASSERT_TRUE(dan.ClickButton(Text("MRC_alert_ok")));
    ASSERT_TRUE(dan.WaitForExit(TestTimeScale::Ms(20000), &code));
}

TEST_F(Journey, TheLiveMeetingsChairmanShowsViewersTheListKeepsTheChairAndEndsTheBroadcast)
{
    // Meeting 1002 is a live meeting; an address's role 1 comes to take the chair.
    const QString address = QStringLiteral("ivra://127.0.0.1:%1/1002/%2/%3/0/%4/1/52014/");
    JourneyParticipant& ann = JoinWith(QStringLiteral("Ann"), address.arg(HttpPort()).arg(QStringLiteral("Ann")).arg(0).arg(1));
    JourneyParticipant& bea = JoinWith(QStringLiteral("Bea"), address.arg(HttpPort()).arg(QStringLiteral("Bea")).arg(0).arg(2));
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLiveButton, {Text("ULM_menu_StartLive")}));

    // The web viewers' list and count, shown and taken back: the ticks go
    // when the chairman's items are withdrawn.
    for (const char* item : {"TBM_label_ShowWebUserList", "TBM_label_ShowWebMeetingPeopleCount"}) {
        for (const bool shown : {true, false}) {
            ann.Raise(MeetingTitle());
            ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text(item)})) << item;
            ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {}));
            EXPECT_TRUE(WaitUntil([&] {
                return ann.Ask(QStringLiteral("menu ") + Text(item))[QStringLiteral("checked")].toBool() == shown;
            }, 5000)) << item << (shown ? " is not ticked" : " stays ticked");
            Step(QStringLiteral("%1 %2").arg(QString::fromLatin1(item), shown ? QStringLiteral("on") : QStringLiteral("off")), &ann);
            ann.Key("Escape");
            ASSERT_TRUE(WaitUntil([&] { return !ann.Ask(QStringLiteral("menu ") + Text(item))[QStringLiteral("ok")].toBool(); }, 3000));
        }
    }

    // Following the chairman's videos, then his layout, and both given up:
    // the chairman's ticks follow his items, Bea's layout button locks and
    // comes free again.
    for (const bool on : {true, false}) {
        ann.Raise(MeetingTitle());
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("Top_Menu_FollowVideo")}));
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {}));
        EXPECT_TRUE(WaitUntil([&] {
            return ann.Ask(QStringLiteral("menu ") + Text("Top_Menu_FollowVideo"))[QStringLiteral("checked")].toBool() == on;
        }, 5000)) << "following the videos " << on;
        ann.Key("Escape");
        ASSERT_TRUE(WaitUntil([&] { return !ann.Ask(QStringLiteral("menu ") + Text("Top_Menu_FollowVideo"))[QStringLiteral("ok")].toBool(); },
                              3000));
        ann.Raise(MeetingTitle());
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("Top_Menu_FollowLayout")}));
        ASSERT_TRUE(WaitUntil([&] { return bea.Enabled(QStringLiteral("CTopDlg"), kLayoutButton) != on; }, 10000))
            << "Bea's layout button while following is " << on;
        Step(on ? QStringLiteral("Bea follows the chairman") : QStringLiteral("Bea follows nobody"), &bea, MeetingTitle());
    }

    // The recordings page asks the server for its list again.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickTab(Text("VOD_Tab_Title")); }, 10000)) << "Ann has no recordings tab";
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVodDlg"), kVodRefresh); }, 5000));
    ann.Click(QStringLiteral("CVodDlg"), kVodRefresh);
    EXPECT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVodDlg"), kVodRecords).isValid(); }, 5000));
    Step(QStringLiteral("Ann refreshes the recordings"), &ann, MeetingTitle());

    // Bea asks a question; the chairman gives it to her to answer through
    // the entry's menu and the participant picker.
    for (JourneyParticipant* user : {&ann, &bea}) {
        user->Raise(MeetingTitle());
        ASSERT_TRUE(user->ClickTab(Text("CM_Tab_askAndAnswer"))) << user->Name().toStdString();
    }
    const QString question = QStringLiteral("Who answers this one?");
    ASSERT_TRUE(WaitUntil([&] { return bea.Enabled(QStringLiteral("CAnswerQuestDlg"), kAsk); }, 10000));
    bea.Click(QStringLiteral("CAnswerQuestDlg"), kAsk);
    const QString askTitle = Text("CM_label_ask");
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(askTitle); }, 5000));
    bea.Raise(askTitle);
    bea.Click(QStringLiteral("CQuestionDlg"), kQuestionInput);
    bea.Type(question);
    bea.Click(QStringLiteral("CQuestionDlg"), kQuestionOk);
    const QString where = QStringLiteral("where CAnswerQuestDlg ") + question;
    ASSERT_TRUE(WaitUntil([&] { return RectOf(ann.Ask(where)).isValid(); }, 10000)) << "the question never reached Ann";
    ann.Raise(MeetingTitle());
    ann.RightClickAt(RectOf(ann.Ask(where)).center());
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("QA_label_Choose")); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CSelectUserDlg"), kPickerList).isValid(); }, 5000))
        << "no participant picker";
    const QRect users = ann.Rect(QStringLiteral("CSelectUserDlg"), kPickerList);
    ann.ClickAt(QPoint(users.center().x(), users.top() + 36));
    Step(QStringLiteral("Ann gives Bea's question to an answerer"), &ann);
    ann.Click(QStringLiteral("CSelectUserDlg"), kPickerOk);
    ASSERT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CSelectUserDlg"), kPickerList).isValid(); }, 5000));

    // The chairman calls an H.323 terminal through the gateway; the callee
    // joins the list once connected.
    const QString terminal = QStringLiteral("10.9.8.7");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("H323_Menu_Title")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CH323Dlg"), kH323Address).isValid(); }, 5000))
        << "no H.323 dialog";
    ann.Click(QStringLiteral("CH323Dlg"), kH323Address);
    ann.Type(terminal);
    ASSERT_TRUE(ann.ClickButton(Text("H323_Dlg_Call")));
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, terminal); }, 15000)) << "the terminal never joined";
    EXPECT_TRUE(WaitUntil([&] {
        return ann.Texts(QStringLiteral("CH323Dlg"), kH323State).join(QString()) == Text("H323_Dlg_Conn_Status_Connected");
    }, 5000)) << ann.Texts(QStringLiteral("CH323Dlg"), kH323State).join(u'|').toStdString();
    Step(QStringLiteral("the H.323 terminal connected"), &ann, Text("H323_Menu_Title"));
    ASSERT_TRUE(ann.Close(Text("H323_Menu_Title")));

    // Cay comes to take the chair too: the meeting has its chairman, so he is
    // told and his program ends.
    JourneyParticipant& cay = Participant(QStringLiteral("Cay"));
    ASSERT_TRUE(cay.Start({address.arg(HttpPort()).arg(QStringLiteral("Cay")).arg(1).arg(3)}));
    const QString refused = Text("TOOLTIP_LoginTipInfo");
    ASSERT_TRUE(WaitUntil([&] { return cay.Texts(QStringLiteral("QMessageBox")).contains(refused); }, 30000))
        << cay.WindowTitles().join(u',').toStdString() << "\n" << cay.Output().toStdString();
    Step(QStringLiteral("Cay cannot take the chair"));
    ASSERT_TRUE(cay.ClickButton(Text("MRC_alert_ok")));
    int code = -1;
    ASSERT_TRUE(cay.WaitForExit(TestTimeScale::Ms(20000), &code));
    EXPECT_TRUE(RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool());

    // The chairman leaves, and his program ends: the broadcast ends with him,
    // and Bea is told.
    ASSERT_TRUE(Leave(ann));
    const QString ended = Text("Allert_MeetingEnd");
    ASSERT_TRUE(WaitUntil([&] { return bea.Texts(QStringLiteral("QMessageBox")).contains(ended); }, 15000))
        << bea.WindowTitles().join(u',').toStdString();
    Step(QStringLiteral("Bea is told the broadcast ended"));
    ASSERT_TRUE(bea.ClickButton(Text("MRC_alert_ok")));
}

TEST_F(Journey, AParticipantsPictureGivesWayToHerCameraAgainForEverybody)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QRgb orange = qRgb(255, 128, 0);
    const QString picture = WritePlainPicture(files.path(), orange);
    ASSERT_FALSE(picture.isEmpty());
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    const int beaId = RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("user")].toInt();
    ASSERT_NE(beaId, 0);
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() != 0; }, 10000));
    ann.ClickAt(InRow(RosterRow(ann, QStringLiteral("Bea"))));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 10000)) << "no tile for Bea";
    auto camera = [&] {
        ann.Raise(MeetingTitle());
        const Look look = LookAt(m_display.Grab(), ann.VideoTile(beaId));
        return look.yellow > 0.02 && look.cyan > 0.02 && look.magenta > 0.02;
    };
    auto pictured = [&] {
        ann.Raise(MeetingTitle());
        return ShareOfColour(m_display.Grab(), ann.VideoTile(beaId), orange) > 0.5;
    };
    ASSERT_TRUE(WaitUntil(camera, 10000)) << "Ann does not see Bea's camera";

    // Bea's picture in place of her camera, then her camera again: the
    // settings' two choices, each applied.
    for (const bool usePicture : {true, false}) {
        bea.Raise(MeetingTitle());
        bea.Click(QStringLiteral("CTopDlg"), kSettingsButton);
        const QString settings = Text("TBM_label_setting");
        ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(settings); }, 5000)) << "no settings dialog";
        bea.Raise(settings);
        if (usePicture) {
            bea.Click(QStringLiteral("CSettab1Dlg"), kPictureChoice);
            ASSERT_TRUE(WaitUntil([&] { return bea.Enabled(QStringLiteral("CSettab1Dlg"), kBrowse); }, 3000));
            bea.Click(QStringLiteral("CSettab1Dlg"), kBrowse);
            ASSERT_TRUE(AnswerFileDialog(bea, Text("UML_ChoosePicture"), picture));
            bea.Raise(settings);
            ASSERT_TRUE(WaitUntil([&] { return bea.Texts(QStringLiteral("CSettab1Dlg"), kPicturePath).value(0) == picture; }, 3000));
        } else {
            bea.Click(QStringLiteral("CSettab1Dlg"), kCameraChoice);
        }
        bea.Click(QStringLiteral("CSettab1Dlg"), kApply);
        bea.Close(settings);
        ASSERT_TRUE(WaitUntil([&] { return usePicture ? pictured() : camera(); }, 20000))
            << (usePicture ? "Bea's picture never reached Ann" : "Ann still sees Bea's picture, not her camera");
        Step(usePicture ? QStringLiteral("Ann sees Bea's picture") : QStringLiteral("Ann sees Bea's camera again"), &ann,
             MeetingTitle());
    }
}

TEST_F(TwoMonitorWindowJourney, TheVideoPanelOnTheOtherMonitorMaximisesAndRestores)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_synthetic")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000)) << "no video panel";
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("Top_ShowMultiScreen")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(Text("Video_Title")); }, 5000))
        << ann.WindowTitles().join(u',').toStdString();

    // On the other monitor the panel's own button toggles its full-screen
    // mode there, and says so.
    auto button = [&] { return ann.Texts(QStringLiteral("CVideoPanelDlg"), kPanelMaximize).join(QString()); };
    ann.Raise(Text("Video_Title"));
    ann.Click(QStringLiteral("CVideoPanelDlg"), kPanelMaximize);
    ASSERT_TRUE(WaitUntil([&] { return button() == Text("VM_toolTip_MaxSizeReturn"); }, 5000)) << button().toStdString();
    Step(QStringLiteral("the panel maximised on the other monitor"), &ann, Text("Video_Title"));
    ann.Click(QStringLiteral("CVideoPanelDlg"), kPanelMaximize);
    ASSERT_TRUE(WaitUntil([&] { return button() == Text("VM_toolTip_MaxSize"); }, 5000)) << button().toStdString();
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("Top_ShowMultiScreen")}));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(Text("Video_Title")); }, 5000));
}
