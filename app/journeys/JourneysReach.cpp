// What a participant does with his own list and bottom bar that no other
// journey does: narrowing the participant list with its search box and
// clearing it, hiding and showing the chat area with the bottom bar's chat
// button and moving it with the button's arrow, and the bottom bar's
// microphone and speaker buttons and its volume slider. A participant who
// asks for the floor and changes her mind withdraws the request with the same
// button; the chairman shows the participant list and count to web viewers,
// sets their base count and sends them a text broadcast. The chairman opens
// his own camera's adjustment from its tile, takes the defaults, and makes
// the tile the main video and full screen from its toolbar.

#include "Journey.h"
#include "JourneyControls.h"

#include <QJsonArray>

namespace {

constexpr int kAdjustDefaults = 1163;
constexpr int kWebBaseCount = 1304;
constexpr int kWordCastHistory = 1302;
constexpr int kWordCastInput = 1303;
constexpr int kSearch = 1035;
constexpr int kClearSearch = 1208;
constexpr int kTextChat = 1039;
constexpr int kMic = 1071;
constexpr int kSpeaker = 1072;
// The chat button's arrow: its right end, which opens the placement menu.
constexpr int kChatArrowWidth = 20;

QStringList RosterNames(JourneyParticipant& participant)
{
    QStringList names;
    for (const QJsonValue row : participant.Roster())
        names << row.toObject()[QStringLiteral("name")].toString();
    return names;
}

} // namespace

TEST_F(Journey, TheListIsSearchedAndTheBottomBarMovesTheChatAndMutesTheSound)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    (void)bea;
    ann.Raise(MeetingTitle());

    // The search box keeps the rows whose name holds what is typed; its
    // clear button brings them all back.
    const QRect search = ann.Rect(QStringLiteral("CUserListDlg"), kSearch);
    ASSERT_FALSE(search.isEmpty());
    ann.ClickAt(search.center());
    ann.Type(QStringLiteral("Be"));
    ASSERT_TRUE(WaitUntil([&] { return RosterNames(ann) == QStringList{QStringLiteral("Bea")}; }, 5000))
        << RosterNames(ann).join(u',').toStdString();
    Step(QStringLiteral("Ann searches the list for Be"), &ann, MeetingTitle());
    ann.Click(QStringLiteral("CUserListDlg"), kClearSearch);
    ASSERT_TRUE(WaitUntil([&] { return RosterNames(ann).size() == 2; }, 5000)) << RosterNames(ann).join(u',').toStdString();
    Step(QStringLiteral("Ann clears the search"), &ann, MeetingTitle());

    // The chat button hides the chat area and shows it again.
    const QRect beside = ann.Rect(QStringLiteral("CExchangeAreaDlg"));
    ASSERT_FALSE(beside.isEmpty());
    const QRect chatButton = ann.Rect(QStringLiteral("CBottomDlg"), kTextChat);
    ASSERT_FALSE(chatButton.isEmpty());
    const QPoint chatFace(chatButton.left() + 10, chatButton.center().y());
    ann.ClickAt(chatFace);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CExchangeAreaDlg")).isEmpty(); }, 5000));
    Step(QStringLiteral("Ann hides the chat area"), &ann, MeetingTitle());
    ann.ClickAt(chatFace);
    ASSERT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CExchangeAreaDlg")).isEmpty(); }, 5000));

    // Its arrow puts the chat area below the data area, and back beside the list.
    const QPoint chatArrow(chatButton.right() - kChatArrowWidth / 2, chatButton.center().y());
    ann.ClickAt(chatArrow);
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("Chat_Menu_DownSide")); }, 5000));
    QRect below;
    ASSERT_TRUE(WaitUntil([&] {
        below = ann.Rect(QStringLiteral("CExchangeAreaDlg"));
        return !below.isEmpty() && below.left() > beside.left() && below.top() > beside.top();
    }, 5000)) << "beside the list at " << beside.left() << "," << beside.top() << ", then at " << below.left() << ","
              << below.top();
    Step(QStringLiteral("Ann puts the chat below the data area"), &ann, MeetingTitle());
    ann.ClickAt(chatArrow);
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("Chat_Menu_LeftSide")); }, 5000));
    ASSERT_TRUE(WaitUntil([&] {
        const QRect back = ann.Rect(QStringLiteral("CExchangeAreaDlg"));
        return !back.isEmpty() && back.left() == beside.left();
    }, 5000));
    Step(QStringLiteral("Ann puts the chat back beside the list"), &ann, MeetingTitle());

    // The microphone and speaker buttons show whether they mute. Two clicks
    // leave the button as it was with the pointer resting on it; once that
    // picture holds still, a third click (mute) must change it.
    for (const int button : {kMic, kSpeaker}) {
        const QRect face = ann.Rect(QStringLiteral("CBottomDlg"), button);
        ASSERT_FALSE(face.isEmpty()) << button;
        ann.ClickAt(face.center());
        ann.ClickAt(face.center());
        QImage sounding = m_display.Grab();
        int steady = 0;
        ASSERT_TRUE(WaitUntil([&] {
            const QImage now = m_display.Grab();
            steady = Changed(sounding, now, face) == 0 ? steady + 1 : 0;
            sounding = now;
            return steady >= 3;
        }, 5000)) << button;
        ann.ClickAt(face.center());
        EXPECT_TRUE(WaitUntil([&] { return Changed(sounding, m_display.Grab(), face) > 0.02; }, 5000)) << button;
        Step(QStringLiteral("Ann mutes with button %1").arg(button), &ann, MeetingTitle());
        ann.ClickAt(face.center());
        EXPECT_TRUE(WaitUntil([&] { return Changed(sounding, m_display.Grab(), face) == 0; }, 5000)) << button;
    }
    const QRect volume = ann.Rect(QStringLiteral("CBottomDlg"), kVolume);
    ASSERT_FALSE(volume.isEmpty());
    const QImage before = m_display.Grab();
    ann.ClickAt(QPoint(volume.left() + volume.width() / 5, volume.center().y()));
    ASSERT_TRUE(WaitUntil([&] { return Changed(before, m_display.Grab(), volume) > 0.01; }, 5000));
    Step(QStringLiteral("Ann turns the volume down"), &ann, MeetingTitle());
}

TEST_F(Journey, ASpeakRequestIsWithdrawnAndTheChairmanSetsWhatWebViewersSee)
{
    // Meeting 1002 (product type 1) has web viewers, and so the base count.
    JourneyParticipant& ann = JoinLive(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinLive(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_MeetMode"), Text("TBM_label_speakerMode")}));

    // Bea asks for the floor, and the second press of the same button withdraws it.
    auto floor = [&](JourneyParticipant& seenBy) {
        return RosterRow(seenBy, QStringLiteral("Bea"))[QStringLiteral("audio")].toInt();
    };
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return bea.Enabled(QStringLiteral("CTopDlg"), kSpeakButton); }, 5000));
    bea.Click(QStringLiteral("CTopDlg"), kSpeakButton);
    ASSERT_TRUE(WaitUntil([&] { return floor(ann) == 2; }, 10000)) << "Bea's request never reached the chairman";
    Step(QStringLiteral("Bea asks for the floor"), &ann, MeetingTitle());
    bea.Raise(MeetingTitle());
    bea.Click(QStringLiteral("CTopDlg"), kSpeakButton);
    ASSERT_TRUE(WaitUntil([&] { return floor(ann) == 0 && floor(bea) == 0; }, 10000))
        << "the chairman sees " << floor(ann) << ", Bea " << floor(bea);
    Step(QStringLiteral("Bea withdraws her request"), &ann, MeetingTitle());

    // The chairman's items for web viewers stay ticked when the menu opens again.
    ann.Raise(MeetingTitle());
    for (const char* item : {"TBM_label_ShowWebUserList", "TBM_label_ShowWebMeetingPeopleCount"}) {
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text(item)})) << item;
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {}));
        EXPECT_TRUE(WaitUntil([&] { return ann.Ask(QStringLiteral("menu ") + Text(item))[QStringLiteral("checked")].toBool(); },
                              5000))
            << item << " is not ticked";
        Step(QStringLiteral("Ann shows web viewers %1").arg(QString::fromLatin1(item)), &ann);
        ann.Key("Escape");
        ASSERT_TRUE(WaitUntil([&] { return !ann.Ask(QStringLiteral("menu ") + Text(item))[QStringLiteral("ok")].toBool(); }, 3000));
    }

    // The viewers' base count goes as typed.
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("TBM_label_SetWebBaseCount")}));
    const QString baseCount = Text("CM_label_SetWebUserCnt");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(baseCount); }, 5000)) << ann.WindowTitles().join(u',').toStdString();
    ann.Raise(baseCount);
    const QRect count = ann.Rect(QStringLiteral("CSetWebBaseDlg"), kWebBaseCount);
    ASSERT_FALSE(count.isEmpty());
    ann.ClickAt(count.center());
    ann.Type(QStringLiteral("50"));
    Step(QStringLiteral("Ann sets the viewers' base count"), &ann, baseCount);
    ASSERT_TRUE(ann.ClickButton(Text("rotation_ok")));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(baseCount); }, 5000));

    // A text broadcast to the web viewers: the dialog keeps what was sent.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("TBM_label_WordBroadCast")}));
    const QString wordCast = Text("CM_label_wordcast");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(wordCast); }, 5000)) << ann.WindowTitles().join(u',').toStdString();
    ann.Raise(wordCast);
    ann.Click(QStringLiteral("WordCastDlg"), kWordCastInput);
    ann.Type(QStringLiteral("Welcome, viewers"));
    ASSERT_TRUE(ann.ClickButton(Text("rotation_ok").trimmed()));
    ASSERT_TRUE(WaitUntil([&] {
        return ann.Texts(QStringLiteral("WordCastDlg"), kWordCastHistory).join(u' ').contains(QStringLiteral("Welcome, viewers"));
    }, 5000)) << ann.Texts(QStringLiteral("WordCastDlg"), kWordCastHistory).join(u'|').toStdString();
    Step(QStringLiteral("Ann broadcasts a line to the web viewers"), &ann, wordCast);
    ASSERT_TRUE(ann.Close(wordCast));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(wordCast); }, 5000));
}

TEST_F(Journey, TheOwnCameraIsAdjustedAndMadeTheMainVideoFromItsTile)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));

    // Ann's own camera in a tile: a click on her own row.
    const int annId = RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("user")].toInt();
    ASSERT_NE(annId, 0);
    const QJsonArray own = RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("rect")].toArray();
    ASSERT_EQ(own.size(), 4);
    ann.ClickAt(QPoint(own[0].toInt() + own[2].toInt() / 3, own[1].toInt() + own[3].toInt() / 2));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(annId).isValid(); }, 5000)) << "Ann has no preview";
    Step(QStringLiteral("Ann's own camera"), &ann, MeetingTitle());

    // The tile's settings button opens the picture's adjustment; Default, then close.
    ann.Click(QStringLiteral("CVideoToolbarDlg"), kTileConfig);
    const QString adjust = Text("Video_label_Setting");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(adjust); }, 5000)) << ann.WindowTitles().join(u',').toStdString();
    ann.Raise(adjust);
    ann.Click(QStringLiteral("CVideoSetingDlg"), kAdjustDefaults);
    Step(QStringLiteral("Ann's video adjustment"), &ann, adjust);
    ann.Click(QStringLiteral("CVideoSetingDlg"), kAdjustClose);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(adjust); }, 5000));

    // Beside Bea's camera, the main-video button makes Ann's tile the large
    // one; full screen fills the display.
    const int beaId = RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("user")].toInt();
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() != 0; }, 10000));
    ann.Raise(MeetingTitle());
    const QJsonArray beaRow = RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("rect")].toArray();
    ASSERT_EQ(beaRow.size(), 4);
    ann.ClickAt(QPoint(beaRow[0].toInt() + beaRow[2].toInt() / 3, beaRow[1].toInt() + beaRow[3].toInt() / 2));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 5000)) << "no tile for Bea";
    const QRect small = ann.VideoTile(annId);
    ASSERT_TRUE(small.isValid());
    ann.Click(QStringLiteral("CVideoToolbarDlg"), kTileMainVideo);
    ASSERT_TRUE(WaitUntil([&] {
        const QRect main = ann.VideoTile(annId);
        const QRect other = ann.VideoTile(beaId);
        return main.isValid() && other.isValid() && main.width() > other.width();
    }, 5000)) << "Ann's tile " << ann.VideoTile(annId).width() << " wide, Bea's " << ann.VideoTile(beaId).width();
    Step(QStringLiteral("Ann's camera as the main video"), &ann, MeetingTitle());
    ann.Click(QStringLiteral("CVideoToolbarDlg"), kTileFullScreen);
    // Full screen, the picture leaves the panel: the test pattern's bars fill the display.
    Look look;
    ASSERT_TRUE(WaitUntil([&] {
        const QImage screen = m_display.Grab();
        look = LookAt(screen, screen.rect());
        return look.yellow > 0.08 && look.cyan > 0.08 && look.magenta > 0.08;
    }, 5000)) << "the display shows yellow " << look.yellow << ", cyan " << look.cyan << ", magenta " << look.magenta;
    Step(QStringLiteral("Ann's camera full screen"));
    // Leaving full screen again (the bar's button, Escape anywhere in the tile)
    // is checked by the video panel's tests.
}
