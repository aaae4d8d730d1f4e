// The journeys: each test is what a user does with the program, in order.

#include "Journey.h"
#include "JourneyControls.h"

#include "TestTimeScale.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Controls of the login dialog and the meeting list.
constexpr int kPasswordEdit = 1380;
constexpr int kLoginOk = 1;
constexpr int kMeetingList = 1387;
constexpr int kJoinColumn = 3;

// Windows are found by their title, so the locale here must be the one the program was started
// with; the default fits a Start without a locale.
QString LoginTitle(const QString& locale = QStringLiteral("en_US"))
{
    return Journey::Text("Caption_MeetingDlg_Login", locale);
}

QString ListTitle(const QString& locale = QStringLiteral("en_US"))
{
    return Journey::Text("MeetListDlg_Title", locale);
}

// A missing "enabled" reads as false, so false can mean a grey item, an item that is not there or
// no answer at all. Where the difference matters, ask MenuItemShown as well.
bool MenuItemEnabled(JourneyParticipant& user, const QString& text)
{
    return user.Ask(QStringLiteral("menu ") + text)[QStringLiteral("enabled")].toBool();
}

// The row of the meeting list whose number column ends with the meeting id.
int MeetingRow(JourneyParticipant& user, const QString& meeting)
{
    // Each row is one string with its columns separated by tabs, and section(…, 1, 1) takes the
    // second column. The comparison is on the end of that column, so "1001" also finds a number
    // with something in front of it; the first such row wins. -1 covers both an empty list and a
    // meeting that is not listed.
    const QStringList rows = user.Texts(QStringLiteral("CMeetListDlg"), kMeetingList);
    for (int row = 0; row < rows.size(); ++row)
        if (rows[row].section(QLatin1Char('\t'), 1, 1).endsWith(meeting))
            return row;
    return -1;
}

} // namespace

// a. The demo login, the meeting list, Join: the meeting window opens and
// stays. A wrong password shows its message and the form again; closing the
// list ends the program with code 0.
TEST_F(Journey, SignInReachesTheMeeting)
{
    JourneyParticipant& user = Participant(QStringLiteral("test"));
    // The port goes into the profile the program starts with, so it has to be set before Start.
    user.SetDefaultWebServer(HttpPort());
    ASSERT_TRUE(user.Start({}));
    ASSERT_TRUE(WaitUntil([&] { return user.HasWindow(LoginTitle()); }, 20000)) << user.Output().toStdString();
    Step(QStringLiteral("login form"), &user, LoginTitle());

    // A wrong password: the message, then the form again.
    user.Click(QStringLiteral("CLoginMeetingDlg"), kPasswordEdit);
    user.Type(QStringLiteral("wrong"));
    user.Click(QStringLiteral("CLoginMeetingDlg"), kLoginOk);
    const QString refused = Text("LoginDlg_pwdalert");
    // The list is searched for the whole text, so a message box with a different message does not
    // end this wait.
    ASSERT_TRUE(WaitUntil([&] { return user.Texts(QStringLiteral("QMessageBox")).contains(refused); }, 10000));
    Step(QStringLiteral("wrong password"));
    ASSERT_TRUE(user.ClickButton(Text("MRC_alert_ok")));
    // The OK button being live again is the sign that the form takes input; typing earlier could
    // lose keys.
    ASSERT_TRUE(WaitUntil([&] { return user.Enabled(QStringLiteral("CLoginMeetingDlg"), kLoginOk); }, 10000));
    EXPECT_TRUE(user.HasWindow(LoginTitle()));
    Step(QStringLiteral("form again"), &user, LoginTitle());

    // The refused password may still be in the field, and new keys would be added to it. End puts
    // the cursor behind it, and eight BackSpaces cover the five letters of "wrong" with three to
    // spare; on an empty field they do nothing.
    user.Click(QStringLiteral("CLoginMeetingDlg"), kPasswordEdit);
    user.Key("End");
    for (int i = 0; i < 8; ++i)
        user.Key("BackSpace");
    user.Type(QStringLiteral("test123"));
    user.Click(QStringLiteral("CLoginMeetingDlg"), kLoginOk);
    // The window can be there before its rows are, so the wait asks for both. It waits for meeting
    // 1002 and the row of 1001 is looked up afterwards, which takes the row number from a filled
    // list.
    ASSERT_TRUE(WaitUntil([&] { return user.HasWindow(ListTitle()) && MeetingRow(user, QStringLiteral("1002")) >= 0; }, 15000))
        << user.WindowTitles().join(QLatin1Char(',')).toStdString();
    const int row = MeetingRow(user, QStringLiteral("1001"));
    ASSERT_GE(row, 0) << "the list shows 1002 but not 1001";
    Step(QStringLiteral("meeting list"), &user, ListTitle());

    // Join on 1001: the meeting window opens, holds the user, and stays.
    const QJsonObject cell = user.Ask(QStringLiteral("cell CMeetListDlg %1 %2 %3").arg(kMeetingList).arg(row).arg(kJoinColumn));
    // The rectangle is x, y, width, height. An answer without one gives an empty array, which the
    // size check stops before the indexes are used.
    const QJsonArray rect = cell[QStringLiteral("rect")].toArray();
    ASSERT_EQ(rect.size(), 4) << "no Join cell";
    // Twelve pixels in from the left edge and halfway down: a cell at 400, 200 of 80 x 30 is
    // clicked at 412, 215.
    user.ClickAt(QPoint(rect[0].toInt() + 12, rect[1].toInt() + rect[3].toInt() / 2));
    // The window alone is not enough: the user's own name in the roster shows that the meeting has
    // taken him in.
    ASSERT_TRUE(WaitUntil([&] { return user.HasWindow(MeetingTitle()) && RosterHas(user, QStringLiteral("Test User")); }, 30000))
        << "windows: " << user.WindowTitles().join(QLatin1Char(',')).toStdString() << "; running " << user.Running();
    Step(QStringLiteral("meeting window"), &user);
    // The language switch works while the meeting runs.
    EXPECT_TRUE(user.Enabled(QStringLiteral("CTopDlg"), kLanguageButton)) << "the language switch is grey";
    // An empty path opens the menu and chooses nothing, so it stays open for the checks below
    // until Escape closes it.
    ASSERT_TRUE(ChooseFromMenu(user, QStringLiteral("CTopDlg"), kToolsButton, {}));
    // Waits for one known item first. Asked before the menu is up, the other items would read as
    // absent or grey.
    ASSERT_TRUE(WaitUntil([&] { return MenuItemShown(user, Text("UML_TopWindow")); }, 3000));
    // The second screen's item is there only with a second monitor.
    EXPECT_TRUE(!MenuItemShown(user, Text("Top_ShowMultiScreen")) || !MenuItemEnabled(user, Text("Top_ShowMultiScreen")))
        << "the second screen is not grey";
    EXPECT_TRUE(MenuItemEnabled(user, Text("UML_TopWindow"))) << "stay on top works";
    EXPECT_TRUE(MenuItemEnabled(user, Text("NAME_label_EditName"))) << "renaming works";
    Step(QStringLiteral("tools menu"));
    user.Key("Escape");
    QElapsedTimer stay;
    stay.start();
    // A window that opens and then dies would pass a single look, so program and window are
    // checked again and again for 20 seconds. A failure tells how long the window lasted.
    while (stay.elapsed() < 20000) {
        ASSERT_TRUE(user.Running() && user.HasWindow(MeetingTitle())) << "the meeting window went after " << stay.elapsed() << " ms";
        // A condition that never holds turns WaitUntil into a plain pause for its whole limit.
        WaitUntil([] { return false; }, 500);
    }
    Step(QStringLiteral("still there after 20 s"), &user);
    ASSERT_TRUE(Leave(user));

    // Closing the meeting list instead of joining ends the program with code 0.
    JourneyParticipant& again = Participant(QStringLiteral("test again"));
    // This participant has a home of its own, so it starts at the login form again and needs its
    // own server setting. The password field has had no earlier attempt, hence no BackSpaces here.
    again.SetDefaultWebServer(HttpPort());
    ASSERT_TRUE(again.Start({}));
    ASSERT_TRUE(WaitUntil([&] { return again.HasWindow(LoginTitle()); }, 20000));
    again.Click(QStringLiteral("CLoginMeetingDlg"), kPasswordEdit);
    again.Type(QStringLiteral("test123"));
    again.Click(QStringLiteral("CLoginMeetingDlg"), kLoginOk);
    ASSERT_TRUE(WaitUntil([&] { return again.HasWindow(ListTitle()); }, 15000));
    ASSERT_TRUE(again.Close(ListTitle()));
    // Starts at -1, the value that also stands for an end that was not normal, so it can't be
    // mistaken for the expected 0.
    int code = -1;
    ASSERT_TRUE(again.WaitForExit(TestTimeScale::Ms(20000), &code)) << "the program went on after the list closed";
    EXPECT_EQ(code, 0) << again.Output().toStdString();
}

// b. A second participant joins as the README says; both lists show both;
// the second leaves and drops out of the first's list within 2 s.
TEST_F(Journey, TwoParticipantsSeeEachOtherComeAndGo)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    const QString readme = ReadmeSecondParticipantAddress();
    // Checked before Bea starts: an address with another port would lead her to another server,
    // and the roster wait below would fail without showing why.
    ASSERT_TRUE(readme.startsWith(QStringLiteral("ivra://127.0.0.1:%1/").arg(HttpPort()))) << readme.toStdString();
    JourneyParticipant& bea = JoinWith(QStringLiteral("Bea"), readme);
    // Both directions are asked, since each program keeps its own list and one may be filled
    // before the other.
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")) && RosterHas(bea, QStringLiteral("Ann")); }, 15000));
    Step(QStringLiteral("Ann sees Bea"), &ann);
    Step(QStringLiteral("Bea sees Ann"), &bea);

    ASSERT_TRUE(Leave(bea));
    // This limit is part of what is tested: 2 seconds for the departure to reach Ann, where
    // joining is allowed 15.
    EXPECT_TRUE(WaitUntil([&] { return !RosterHas(ann, QStringLiteral("Bea")); }, 2000)) << "Bea stayed in Ann's list";
    Step(QStringLiteral("Bea left"), &ann);
    ASSERT_TRUE(Leave(ann));
}

namespace {

// Controls of the meeting window's panels.
constexpr int kTileClose = 1124;

// Takes no addressee: the line goes to whomever the chat is set to at that moment, so a private
// line needs the whisper item chosen first. The window is raised because the clicks and keys are
// real ones and would land in whatever covers it. The click on the input comes before the typing
// to give it the keyboard focus.
void Say(JourneyParticipant& participant, const QString& line)
{
    participant.Raise(Journey::MeetingTitle());
    participant.Click(QStringLiteral("CExchangeAreaDlg"), kChatInput);
    participant.Type(line);
    participant.Click(QStringLiteral("CExchangeAreaDlg"), kChatSend);
}

} // namespace

// c. Chat both ways; a private line reaches its addressee only.
TEST_F(Journey, ChatReachesWhomItIsFor)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    JourneyParticipant& cid = JoinByAddress(QStringLiteral("Cid"), 3);
    // Ann speaks once both others are in her list; a line sent while one of them was still joining
    // might not reach that one, and the test would blame the chat.
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Cid")) && RosterHas(ann, QStringLiteral("Bea")); }, 15000));

    Say(ann, QStringLiteral("Hello from Ann"));
    ASSERT_TRUE(WaitUntil([&] { return ChatShows(bea, QStringLiteral("Hello from Ann")); }, 5000));
    Step(QStringLiteral("Bea reads Ann"), &bea);
    Say(bea, QStringLiteral("Hello from Bea"));
    ASSERT_TRUE(WaitUntil([&] { return ChatShows(ann, QStringLiteral("Hello from Bea")); }, 5000));
    Step(QStringLiteral("Ann reads Bea"), &ann);

    ann.Raise(MeetingTitle());
    // Chosen on Bea's entry in Ann's list, this turns Ann's chat to Bea, and the next Say is
    // private.
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), Text("ULM_menu_whisper")));
    Say(ann, QStringLiteral("Only for Bea"));
    EXPECT_TRUE(WaitUntil([&] { return ChatShows(ann, QStringLiteral("Only for Bea")); }, 5000))
        << "the sender sees his own line";
    // Bea gets a tab for Ann, and the line in it.
    ASSERT_TRUE(WaitUntil([&] { return bea.HasTab(QStringLiteral("Ann")); }, 5000)) << "no private tab at Bea's";
    Step(QStringLiteral("Bea gets a tab for Ann"), &bea);
    ASSERT_TRUE(bea.ClickTab(QStringLiteral("Ann")));
    ASSERT_TRUE(WaitUntil([&] { return ChatShows(bea, QStringLiteral("Only for Bea")); }, 5000));
    Step(QStringLiteral("Bea reads the private line"), &bea);
    // Cid had every public line; the private one never comes, nor a tab.
    EXPECT_TRUE(ChatShows(cid, QStringLiteral("Hello from Bea")));
    // The wait is expected to run out: it fails the moment the line or the tab turns up, and a
    // pass takes the full 2 seconds.
    EXPECT_FALSE(WaitUntil([&] { return ChatShows(cid, QStringLiteral("Only for Bea")) || cid.HasTab(QStringLiteral("Ann")); }, 2000));
    Step(QStringLiteral("Cid saw nothing private"), &cid);
}

// d. The chair with its password; in chairman control the other asks for
// the floor and the chairman gives it.
TEST_F(Journey, ChairmanGivesTheFloor)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));

    ASSERT_TRUE(TakeChair(ann));
    // Reads Ann's row in the list of the participant given, so one question can be put to Ann's
    // own program and to Bea's. A missing entry reads as false and the wait goes on.
    auto crowned = [&](JourneyParticipant& seenBy) {
        return RosterRow(seenBy, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool();
    };
    ASSERT_TRUE(WaitUntil([&] { return crowned(ann) && crowned(bea); }, 10000));
    Step(QStringLiteral("Ann in the chair"), &ann);
    Step(QStringLiteral("Bea sees the chairman"), &bea);

    // The chairman's invitation, roll call and participant status each have
    // their dialog.
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {}));
    // Each item is polled for being there and being live, as the menu may still be opening. These
    // are EXPECTs, so one grey item does not hide the state of the others.
    for (const char* item : {"TBM_label_invit", "TBM_label_Named", "UserStatus_label"})
        EXPECT_TRUE(WaitUntil([&] { return MenuItemShown(ann, Text(item)) && MenuItemEnabled(ann, Text(item)); }, 3000))
            << item << " is grey";
    Step(QStringLiteral("chairman menu"));
    ann.Key("Escape");
    // The next step opens the same menu from the same button. It has to be gone by then, or the
    // click might close it instead of opening it.
    ASSERT_TRUE(WaitUntil([&] { return !MenuItemShown(ann, Text("TBM_label_invit")); }, 3000));

    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_MeetMode"), Text("TBM_label_speakerMode")}));
    Step(QStringLiteral("chairman control"), &ann);

    bea.Raise(MeetingTitle());
    // A click on a grey button does nothing and would show up only as a timeout at the chairman's;
    // this check names the cause at once.
    ASSERT_TRUE(bea.Enabled(QStringLiteral("CTopDlg"), kSpeakButton));
    bea.Click(QStringLiteral("CTopDlg"), kSpeakButton);
    // The audio value of Bea's row as the given participant sees it. The waits below go by it: 2
    // once she has asked for the floor, 1 once she has it. A missing row or value reads as 0 and
    // matches neither.
    auto floor = [&](JourneyParticipant& seenBy) {
        return RosterRow(seenBy, QStringLiteral("Bea"))[QStringLiteral("audio")].toInt();
    };
    ASSERT_TRUE(WaitUntil([&] { return floor(ann) == 2; }, 10000)) << "Bea's request never reached the chairman";
    Step(QStringLiteral("Bea asks for the floor"), &ann);

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), Text("ULM_menu_speak_main")));
    // Both lists must change: Ann's shows that her choice took effect, Bea's that it came through
    // to the one who asked.
    ASSERT_TRUE(WaitUntil([&] { return floor(ann) == 1 && floor(bea) == 1; }, 10000));
    Step(QStringLiteral("Ann sees Bea speaking"), &ann);
    Step(QStringLiteral("Bea speaks"), &bea);
}

// e. Video: the chairman's layout goes to the others; Ann watches Bea's
// camera and sees its bars move; closing the tile stops Bea's camera.
TEST_F(Journey, VideoIsSeen)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    // Chairman control comes before the layouts are changed, because Bea is expected to follow
    // what Ann chooses without touching her own menu.
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_MeetMode"), Text("TBM_label_speakerMode")}));

    auto videoPanelShown = [](JourneyParticipant& participant) {
        return participant.Rect(QStringLiteral("CVideoPanelDlg")).isValid();
    };
    // The order matters for the rest of the test: the last layout chosen here is the one in which
    // the cameras are watched below.
    for (const char* mode : {"TBM_label_modeName_synthetic", "TBM_label_modeName_video"}) {
        ann.Raise(MeetingTitle());
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text(mode)}));
        ASSERT_TRUE(WaitUntil([&] { return videoPanelShown(ann) && videoPanelShown(bea); }, 5000)) << mode;
        Step(QString::fromLatin1(mode), &ann);
        Step(QStringLiteral("Bea follows ") + QString::fromLatin1(mode), &bea);
    }

    // Ann watches Bea's camera: a click on Bea's row.
    const int beaId = UserId(ann, QStringLiteral("Bea"));
    // 0 stands for a user who was not found; looking for a tile with that id would fail later and
    // less clearly.
    ASSERT_NE(beaId, 0);
    // The roster's video value is 0 without a camera; further down 2 is expected while somebody
    // watches it and 1 once nobody does.
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() != 0; }, 10000))
        << "Bea shows no camera";
    ann.Raise(MeetingTitle());
    const QJsonArray row = RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("rect")].toArray();
    // A third of the way across the row and halfway down: a row at 1000, 200 of 300 x 24 is
    // clicked at 1100, 212.
    ann.ClickAt(QPoint(row[0].toInt() + row[2].toInt() / 3, row[1].toInt() + row[3].toInt() / 2));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 3000)) << "no tile for Bea's camera";
    // Taken once and used for all of Ann's grabs below, so nothing between them may move or resize
    // her window.
    const QRect tile = ann.VideoTile(beaId);
    // The picture arrives and moves: not black, the bars' colours, changing.
    Look look;
    // A tile can exist before its first picture, so the pixels are polled. No more than half may
    // be dark and all three bar colours must be there, which a black or single-coloured tile can't
    // meet. The variable lives outside the lambda so that the failure message can print the last
    // values seen.
    ASSERT_TRUE(WaitUntil([&] {
        ann.Raise(MeetingTitle());
        look = LookAt(m_display.Grab(), tile);
        return look.dark < 0.5 && look.yellow > 0.02 && look.cyan > 0.02 && look.magenta > 0.02;
    }, 3000)) << "the tile shows dark " << look.dark << ", yellow " << look.yellow << ", cyan " << look.cyan
              << ", magenta " << look.magenta;
    const QImage before = m_display.Grab();
    Step(QStringLiteral("Ann watches Bea"), &ann);
    // A pause of a second between the two grabs gives the picture time to change.
    WaitUntil([] { return false; }, 1000);
    // Raised again before the second grab, since another window over the tile would count as
    // movement.
    ann.Raise(MeetingTitle());
    const QImage after = m_display.Grab();
    EXPECT_GT(Changed(before, after, tile), 0.001) << "Bea's picture stands still";

    // Bea looks at her own camera: a click on her own row.
    const int beaOwnId = UserId(bea, QStringLiteral("Bea"));
    // Here the id comes from Bea's own list and is used with Bea's program; beaId came from Ann's
    // list and stays with Ann's.
    bea.Raise(MeetingTitle());
    const QJsonArray own = RosterRow(bea, QStringLiteral("Bea"))[QStringLiteral("rect")].toArray();
    ASSERT_EQ(own.size(), 4);
    bea.ClickAt(QPoint(own[0].toInt() + own[2].toInt() / 3, own[1].toInt() + own[3].toInt() / 2));
    ASSERT_TRUE(WaitUntil([&] { return bea.VideoTile(beaOwnId).isValid(); }, 3000)) << "Bea has no preview";
    QRect preview;
    // Unlike Ann's tile, the preview's rectangle is read anew in each round, so a tile that is
    // still finding its place is measured where it is now.
    ASSERT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        preview = bea.VideoTile(beaOwnId);
        look = LookAt(m_display.Grab(), preview);
        return look.dark < 0.5 && look.yellow > 0.02 && look.cyan > 0.02 && look.magenta > 0.02;
    }, 3000)) << "the preview shows dark " << look.dark << ", yellow " << look.yellow;
    Step(QStringLiteral("Bea's preview"), &bea);
    // She closes it again with its close box; Ann still watches.
    bea.Click(QStringLiteral("CVideoToolbarDlg"), kTileClose);
    EXPECT_TRUE(WaitUntil([&] { return !bea.VideoTile(beaOwnId).isValid(); }, 5000)) << "Bea's preview stayed";

    // Ann closes the tile; nobody else watches, so Bea's camera stops.
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() == 2; }, 5000));
    ann.Click(QStringLiteral("CVideoToolbarDlg"), kTileClose);
    EXPECT_TRUE(WaitUntil([&] { return !ann.VideoTile(beaId).isValid(); }, 5000)) << "the tile stayed";
    EXPECT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() == 1; }, 5000))
        << "Bea's camera still publishes";
    Step(QStringLiteral("tile closed"), &ann);
}

// f. The server goes away: everybody is told and the programs end with code 8.
TEST_F(Journey, ServerGoneEndsEveryClient)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    // Both have to be in the meeting before the server is killed, or a program still joining would
    // meet a different failure.
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    KillMeetingd();
    const QString lost = Text("MRC_S2C_connectRetry");
    for (JourneyParticipant* participant : {&ann, &bea}) {
        SCOPED_TRACE(participant->Name().toStdString());
        // The loss has to be noticed by the program itself, so this wait gets 60 seconds, far more
        // than the other messages.
        ASSERT_TRUE(WaitUntil([&] { return participant->Texts(QStringLiteral("QMessageBox")).contains(lost); }, 60000));
        Step(participant->Name() + QStringLiteral(" is told"));
        ASSERT_TRUE(participant->ClickButton(Text("MRC_alert_ok")));
    }
    // A second loop, so that both have been told and have confirmed before either exit is waited
    // for. The code starts at -1 for each of them, and one program's result can't stand in for the
    // other's.
    for (JourneyParticipant* participant : {&ann, &bea}) {
        int code = -1;
        ASSERT_TRUE(participant->WaitForExit(TestTimeScale::Ms(20000), &code)) << participant->Name().toStdString();
        // 8 tells a lost server from an ordinary end, which is 0 as in the sign-in journey.
        EXPECT_EQ(code, 8) << participant->Name().toStdString();
    }
}

// g. The sign-in path and the meeting window in each language: every text
// whole, every control inside, at 1280 x 800 and at the 1200 x 600 minimum.
TEST_F(Journey, EveryLanguageFits)
{
    for (const char* locale : {"en_US", "zh_CN", "zh_TW", "ja_JP"}) {
        const QString language = QString::fromLatin1(locale);
        SCOPED_TRACE(locale);
        // A participant for each language, with a home of its own, so no settings carry over from
        // the language before.
        JourneyParticipant& user = Participant(QStringLiteral("test ") + language);
        user.SetDefaultWebServer(HttpPort());
        // The same locale has to go to Start, to every title and to Leave; with a different one
        // the windows would not be found by their titles.
        ASSERT_TRUE(user.Start({}, language));
        ASSERT_TRUE(WaitUntil([&] { return user.HasWindow(LoginTitle(language)); }, 20000)) << user.Output().toStdString();
        QJsonArray findings = user.Ask(QStringLiteral("check CLoginMeetingDlg part"))[QStringLiteral("findings")].toArray();
        // An empty list means that all fits; otherwise the findings are printed as JSON, and
        // SCOPED_TRACE adds the language.
        EXPECT_TRUE(findings.isEmpty()) << QJsonDocument(findings).toJson().toStdString();
        Step(language + QStringLiteral(" login"), &user, LoginTitle(language));
        user.Click(QStringLiteral("CLoginMeetingDlg"), kPasswordEdit);
        user.Type(QStringLiteral("test123"));
        user.Click(QStringLiteral("CLoginMeetingDlg"), kLoginOk);
        ASSERT_TRUE(WaitUntil([&] { return user.HasWindow(ListTitle(language)) && MeetingRow(user, QStringLiteral("1001")) >= 0; }, 15000));
        findings = user.Ask(QStringLiteral("check CMeetListDlg"))[QStringLiteral("findings")].toArray();
        EXPECT_TRUE(findings.isEmpty()) << QJsonDocument(findings).toJson().toStdString();
        Step(language + QStringLiteral(" meeting list"), &user, ListTitle(language));
        // The row is looked up again for the query; the wait above has made sure that it is not
        // -1.
        const QJsonArray cell = user.Ask(QStringLiteral("cell CMeetListDlg %1 %2 %3").arg(kMeetingList).arg(MeetingRow(user, QStringLiteral("1001"))).arg(kJoinColumn))[QStringLiteral("rect")].toArray();
        ASSERT_EQ(cell.size(), 4);
        user.ClickAt(QPoint(cell[0].toInt() + 12, cell[1].toInt() + cell[3].toInt() / 2));
        const QString title = Text("Caption_MeetingDlg_Caption", language);
        ASSERT_TRUE(WaitUntil([&] { return user.HasWindow(title) && RosterHas(user, QStringLiteral("Test User")); }, 30000));
        // The larger size first, then down to the minimum, so the second round also tests that the
        // layout shrinks properly.
        for (const QSize size : {QSize(1280, 800), QSize(1200, 600)}) {
            user.Resize(title, size.width(), size.height());
            // The window takes its new size some time after Resize returns. The program's own
            // rectangle is polled until width and height match, for example 1200 and 600; findings
            // from before that would describe the old layout.
            ASSERT_TRUE(WaitUntil([&] {
                const QJsonArray rect = user.Ask(QStringLiteral("check CMeetingMainDlg"))[QStringLiteral("rect")].toArray();
                return rect.size() == 4 && rect[2].toInt() == size.width() && rect[3].toInt() == size.height();
            }, 5000)) << size.width() << "x" << size.height();
            // Asked again once the size is right, so the findings belong to the layout at that
            // size.
            findings = user.Ask(QStringLiteral("check CMeetingMainDlg"))[QStringLiteral("findings")].toArray();
            EXPECT_TRUE(findings.isEmpty()) << size.width() << "x" << size.height() << "\n"
                                            << QJsonDocument(findings).toJson().toStdString();
            Step(QStringLiteral("%1 meeting %2x%3").arg(language).arg(size.width()).arg(size.height()), &user, title);
        }
        // Ends this program before the next language starts, so there is one meeting window on the
        // display at a time.
        ASSERT_TRUE(Leave(user, language));
    }
}
