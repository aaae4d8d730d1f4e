// What the chairman gives and takes back from the participant list, and the
// synchronised video: the floor, control of the data area and operation each
// given to Bea and taken back (the menu's tick follows); her devices asked
// for from her row's settings and changed. Under
// automatic synchronisation every camera the chairman opens opens for
// everybody, the main video he picks is everybody's, closing a camera closes
// it for everybody, the rotation steps everybody's videos, and ending the synchronisation and chairman control tells
// the others. In the live product the chairman has everybody follow his
// videos, picks the camera the broadcast shows and takes it back, calls an
// H.323 terminal, sends it his video and hangs up from its row, and his leaving ends the
// broadcast for the others. An address of a meeting that does
// not exist says so and ends the program.

#include "Journey.h"
#include "JourneyControls.h"
#include "TestTimeScale.h"

#include <QJsonArray>

namespace {

// Opens the row's menu until its item shows `ticked`; the menu stays open then.
bool MenuShowsTick(JourneyParticipant& participant, const QString& name, const QString& item, bool ticked)
{
    return Journey::WaitUntil([&] {
        const QJsonArray row = Journey::RosterRow(participant, name)[QStringLiteral("rect")].toArray();
        if (row.size() != 4)
            return false;
        participant.Raise(Journey::MeetingTitle());
        participant.RightClickAt(QPoint(row[0].toInt() + row[2].toInt() / 3, row[1].toInt() + row[3].toInt() / 2));
        QJsonObject shown;
        Journey::WaitUntil([&] {
            shown = participant.Ask(QStringLiteral("menu ") + item);
            return shown[QStringLiteral("ok")].toBool();
        }, 3000);
        if (shown[QStringLiteral("checked")].toBool() == ticked)
            return true;
        participant.Key("Escape");
        return false;
    }, 10000);
}

// Opens the tile's menu until its item shows `ticked`; the menu stays open then.
bool TileMenuShowsTick(JourneyParticipant& participant, int user, const QString& item, bool ticked)
{
    return Journey::WaitUntil([&] {
        const QRect tile = participant.VideoTile(user);
        if (!tile.isValid())
            return false;
        participant.Raise(Journey::MeetingTitle());
        participant.RightClickAt(tile.center());
        QJsonObject shown;
        Journey::WaitUntil([&] {
            shown = participant.Ask(QStringLiteral("menu ") + item);
            return shown[QStringLiteral("ok")].toBool();
        }, 3000);
        if (shown[QStringLiteral("ok")].toBool() && shown[QStringLiteral("checked")].toBool() == ticked)
            return true;
        participant.Key("Escape");
        return false;
    }, 10000);
}

bool StatusShows(JourneyParticipant& participant, const QString& text)
{
    return participant.Texts(QStringLiteral("CBottomDlg"), kStatusText).contains(text);
}

} // namespace

TEST_F(Journey, AnAddressOfAMeetingThatDoesNotExistSaysSo)
{
    JourneyParticipant& cid = Participant(QStringLiteral("Cid"));
    ASSERT_TRUE(cid.Start({Address(QStringLiteral("1999"), QStringLiteral("Cid"), 3)}));
    const QString missing = Text("MRC_S2C_meetingNotFound");
    ASSERT_TRUE(WaitUntil([&] { return cid.Texts(QStringLiteral("QMessageBox")).contains(missing); }, 30000))
        << cid.WindowTitles().join(u',').toStdString() << "\n" << cid.Output().toStdString();
    Step(QStringLiteral("Cid is told the meeting does not exist"));
    ASSERT_TRUE(cid.ClickButton(Text("MRC_alert_ok")));
    int code = -1;
    EXPECT_TRUE(cid.WaitForExit(TestTimeScale::Ms(20000), &code)) << "the program went on without a meeting";
}

TEST_F(Journey, TheChairmanTakesBackWhatHeGaveAndSynchronisesEverybodysVideo)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_MeetMode"), Text("TBM_label_speakerMode")}));
    const int annId = RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("user")].toInt();
    const int beaId = RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("user")].toInt();
    ASSERT_NE(annId, 0);
    ASSERT_NE(beaId, 0);

    // The floor, given and taken back from Bea's row.
    auto floor = [&](JourneyParticipant& seenBy) {
        return RosterRow(seenBy, QStringLiteral("Bea"))[QStringLiteral("audio")].toInt();
    };
    const QString giveFloor = Text("ULM_menu_speak_main");
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), giveFloor));
    ASSERT_TRUE(WaitUntil([&] { return floor(ann) == 1 && floor(bea) == 1; }, 10000)) << "Bea never got the floor";
    ASSERT_TRUE(MenuShowsTick(ann, QStringLiteral("Bea"), giveFloor, true)) << "the floor is not ticked";
    Step(QStringLiteral("Bea has the floor, ticked in her menu"), &ann);
    ASSERT_TRUE(ann.ClickMenuItem(giveFloor));
    ASSERT_TRUE(WaitUntil([&] { return floor(ann) == 0 && floor(bea) == 0; }, 10000))
        << "the chairman sees " << floor(ann) << ", Bea " << floor(bea);
    Step(QStringLiteral("Ann takes the floor back"), &ann);

    // Control of the data area, given and taken back.
    const QString giveControl = Text("ULM_menu_control_given");
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), giveControl));
    ASSERT_TRUE(MenuShowsTick(ann, QStringLiteral("Bea"), giveControl, true)) << "control is not ticked";
    Step(QStringLiteral("Bea has control, ticked in her menu"), &ann);
    ASSERT_TRUE(ann.ClickMenuItem(giveControl));
    ASSERT_TRUE(MenuShowsTick(ann, QStringLiteral("Bea"), giveControl, false)) << "control is still ticked";
    ann.Key("Escape");
    Step(QStringLiteral("Ann takes control back"), &ann);

    // Operation of her devices, given and taken back: both lists show it.
    auto operate = [&](JourneyParticipant& seenBy) {
        return RosterRow(seenBy, QStringLiteral("Bea"))[QStringLiteral("operate")].toInt();
    };
    const QString giveOperate = Text("ULM_menu_operate_given");
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), giveOperate));
    ASSERT_TRUE(WaitUntil([&] { return operate(ann) == 1 && operate(bea) == 1; }, 10000)) << "Bea may not operate";
    Step(QStringLiteral("Bea may operate"), &ann);
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), giveOperate));
    ASSERT_TRUE(WaitUntil([&] { return operate(ann) == 0 && operate(bea) == 0; }, 10000))
        << "the chairman sees " << operate(ann) << ", Bea " << operate(bea);
    Step(QStringLiteral("Ann takes operation back"), &ann);

    // Her devices asked for from her row: her report opens the settings for her.
    const QString settings = Text("TBM_label_setting");
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), settings));
    EXPECT_TRUE(WaitUntil([&] { return ann.HasWindow(settings); }, 10000))
        << "Bea's devices never came; windows: " << ann.WindowTitles().join(u',').toStdString();
    Step(QStringLiteral("Bea's devices in Ann's settings"), &ann, settings);
    // Apply sends her the choices; the dialog then closes by its close box.
    if (ann.HasWindow(settings)) {
        ann.Raise(settings);
        ann.Click(QStringLiteral("CSettab1Dlg"), kApply);
        if (ann.HasWindow(settings))
            EXPECT_TRUE(ann.Close(settings));
        EXPECT_TRUE(WaitUntil([&] { return !ann.HasWindow(settings); }, 5000));
    }

    // Automatic synchronisation: Bea is told, and the cameras Ann opens open for her too.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() != 0; }, 10000))
        << "Bea shows no camera";
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_SyncMode"), Text("TBM_label_phaseVideo")}));
    ASSERT_TRUE(WaitUntil([&] { return StatusShows(bea, Text("MRC_synchronizeVideo")); }, 10000))
        << bea.Texts(QStringLiteral("CBottomDlg"), kStatusText).join(u'|').toStdString();
    Step(QStringLiteral("Bea is told the video is synchronised"), &bea, MeetingTitle());

    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Bea"));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 10000)) << "Ann does not see Bea";
    ASSERT_TRUE(WaitUntil([&] { return bea.VideoTile(beaId).isValid(); }, 10000)) << "Bea's camera did not open for her";
    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Ann"));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(annId).isValid(); }, 10000)) << "Ann has no preview";
    ASSERT_TRUE(WaitUntil([&] { return bea.VideoTile(annId).isValid(); }, 15000)) << "Ann's camera did not open for Bea";
    Step(QStringLiteral("both cameras open for Bea"), &bea, MeetingTitle());

    // The main video Ann picks is the large tile at Bea's side too.
    EXPECT_EQ(bea.VideoTile(beaId).width(), bea.VideoTile(annId).width()) << "a tile was large before";
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CVideoToolbarDlg"), kTileMainVideo);
    ASSERT_TRUE(WaitUntil([&] {
        const QRect own = bea.VideoTile(beaId);
        const QRect other = bea.VideoTile(annId);
        return own.isValid() && other.isValid() && own.width() != other.width();
    }, 10000)) << "Bea's tiles are " << bea.VideoTile(beaId).width() << " and " << bea.VideoTile(annId).width() << " wide";
    Step(QStringLiteral("Bea sees the main video Ann picked"), &bea, MeetingTitle());

    // Ann closes Bea's camera: it closes for Bea as well.
    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Bea"));
    ASSERT_TRUE(WaitUntil([&] { return !ann.VideoTile(beaId).isValid(); }, 10000)) << "Ann still sees Bea";
    ASSERT_TRUE(WaitUntil([&] { return !bea.VideoTile(beaId).isValid(); }, 10000)) << "Bea's own tile stayed";
    EXPECT_TRUE(bea.VideoTile(annId).isValid()) << "Ann's camera closed with Bea's";
    Step(QStringLiteral("Bea's camera closed for everybody"), &bea, MeetingTitle());

    // The rotation under synchronisation steps everybody's videos at once.
    const QString startCycle = Text("TbM_label_VideoCycle");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {startCycle}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(startCycle); }, 5000)) << "no rotation dialog";
    ann.Raise(startCycle);
    ann.Click(QStringLiteral("CVidoeCycleDlg"), kCycleOk);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(startCycle); }, 5000)) << "the rotation dialog stayed";
    EXPECT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 10000)) << "the rotation opened no camera";
    Step(QStringLiteral("the rotation under synchronisation"), &ann, MeetingTitle());
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("TbM_label_StopVideoCycle")}));

    // The end of the synchronisation and of chairman control reach Bea.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_SyncMode"), Text("TBM_label_phaseVideo")}));
    ASSERT_TRUE(WaitUntil([&] { return StatusShows(bea, Text("MRC_cancelSynchronizeVideo")); }, 10000))
        << bea.Texts(QStringLiteral("CBottomDlg"), kStatusText).join(u'|').toStdString();
    Step(QStringLiteral("Bea is told the synchronisation ended"), &bea, MeetingTitle());
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_MeetMode"), Text("TBM_label_freeMode")}));
    ASSERT_TRUE(WaitUntil([&] { return StatusShows(bea, Text("MRC_changeConferenceMode_Free")); }, 10000))
        << bea.Texts(QStringLiteral("CBottomDlg"), kStatusText).join(u'|').toStdString();
    Step(QStringLiteral("Bea is told the meeting is free again"), &bea, MeetingTitle());
}

TEST_F(Journey, TheLiveChairmanHasEverybodyFollowHisVideoAndPicksTheLiveCamera)
{
    JourneyParticipant& ann = JoinLive(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinLive(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    const int beaId = RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("user")].toInt();
    ASSERT_NE(beaId, 0);
    auto beaLive = [&] { return bea.Texts(QStringLiteral("CBottomDlg"), kLiveStatus).value(0); };
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CTopDlg"), kLiveButton); }, 10000));
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLiveButton, {Text("ULM_menu_StartLive")}));
    ASSERT_TRUE(WaitUntil([&] { return beaLive() == Text("BOTTOMDLG_btn_Living"); }, 10000)) << beaLive().toStdString();

    // Following his videos: Bea's layout menu shows the mark.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("Top_Menu_FollowVideo")}));
    const QString follow = Text("Top_Menu_FollowVideo");
    ASSERT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        if (!ChooseFromMenu(bea, QStringLiteral("CTopDlg"), kLayoutButton, {}))
            return false;
        QJsonObject shown;
        WaitUntil([&] { return (shown = bea.Ask(QStringLiteral("menu ") + follow))[QStringLiteral("ok")].toBool(); }, 3000);
        if (shown[QStringLiteral("checked")].toBool())
            return true;
        bea.Key("Escape");
        return false;
    }, 10000)) << "Bea's menu does not show that she follows";
    Step(QStringLiteral("Bea follows the chairman's videos"), &bea, MeetingTitle());
    bea.Key("Escape");

    // The camera he opens opens for her, in her video layout.
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(bea, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return bea.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() != 0; }, 10000))
        << "Bea shows no camera";
    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Bea"));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 10000)) << "Ann does not see Bea";
    ASSERT_TRUE(WaitUntil([&] { return bea.VideoTile(beaId).isValid(); }, 15000)) << "Bea's camera did not open for her";
    Step(QStringLiteral("Bea's camera opened for her"), &bea, MeetingTitle());

    // Her camera in the broadcast, from its tile's menu, and out of it again.
    const QString live = Text("ULM_menu_LiveVideo");
    ASSERT_TRUE(TileMenuShowsTick(ann, beaId, live, false)) << "no broadcast item on Bea's tile";
    ASSERT_TRUE(ann.ClickMenuItem(live));
    ASSERT_TRUE(TileMenuShowsTick(ann, beaId, live, true)) << "Bea's camera is not in the broadcast";
    Step(QStringLiteral("Bea's camera in the broadcast"), &ann, MeetingTitle());
    ASSERT_TRUE(ann.ClickMenuItem(live));
    ASSERT_TRUE(TileMenuShowsTick(ann, beaId, live, false)) << "Bea's camera stayed in the broadcast";
    ann.Key("Escape");

    // An H.323 terminal called from the chairman's menu joins the list; he
    // sends it his video from its row and hangs up there.
    const QString terminal = QStringLiteral("10.0.0.7");
    const QString h323 = Text("H323_Menu_Title"); // captioned as the command that opens it
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("H323_Menu_Title")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(h323); }, 5000)) << ann.WindowTitles().join(u',').toStdString();
    ann.Raise(h323);
    ann.Click(QStringLiteral("CH323Dlg"), kH323Address);
    ann.Type(terminal);
    ann.Click(QStringLiteral("CH323Dlg"), kH323Button);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, terminal); }, 15000)) << "the terminal never joined";
    ASSERT_TRUE(WaitUntil([&] {
        return ann.Texts(QStringLiteral("CH323Dlg"), kH323State).contains(Text("H323_Dlg_Conn_Status_Connected"));
    }, 10000)) << ann.Texts(QStringLiteral("CH323Dlg"), kH323State).join(u'|').toStdString();
    Step(QStringLiteral("the terminal is connected"), &ann, h323);
    ann.Close(h323);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, terminal); }, 10000));
    ASSERT_TRUE(ChooseForParticipant(ann, terminal, Text("H323_UserList_Menu_SetVideo")));
    EXPECT_TRUE(RosterHas(bea, terminal));
    ASSERT_TRUE(ChooseForParticipant(ann, terminal, Text("MakeCallDlg_BtnHangup")));
    ASSERT_TRUE(WaitUntil([&] { return !RosterHas(bea, terminal); }, 15000)) << "the terminal stayed";
    Step(QStringLiteral("the terminal is hung up"), &bea, MeetingTitle());

    // The chairman ends following; leaving, he ends the broadcast for Bea.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {follow}));
    ASSERT_TRUE(Leave(ann));
    ASSERT_TRUE(WaitUntil([&] { return beaLive() != Text("BOTTOMDLG_btn_Living"); }, 10000)) << beaLive().toStdString();
    Step(QStringLiteral("the broadcast ended with the chairman"), &bea, MeetingTitle());
}
