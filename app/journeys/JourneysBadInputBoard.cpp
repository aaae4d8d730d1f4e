// Bad input and unusual set-ups as users meet them, through pages the browser
// engine draws. A user of the installed package signs in with nothing
// configured, so the program talks to meetingd on port 80, the web's own
// port, which addresses then name: the whiteboard loads and takes a stroke.
// A document meetingd refuses is said to whoever uploaded it.

#include "Journey.h"
#include "JourneyFileDialog.h"
#include "JourneyWhiteboard.h"

#include <QFile>
#include <QTemporaryDir>

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

namespace {

constexpr int kPasswordEdit = 1380;
constexpr int kLoginOk = 1;
constexpr int kMeetingList = 1387;
constexpr int kJoinColumn = 3;
constexpr int kControlButton = 1073;
// A stroke is on the board: enough red that a few stray pixels do not count.
constexpr int kStroke = 40;
constexpr quint16 kWebPort = 80;
constexpr int kRoomInfo = 1069;
constexpr int kDocumentList = 1018;

using JourneyWhiteboard::RedOnBoard;

// meetingd as the package runs it: its web service on port 80.
class PortEightyJourney : public Journey
{
protected:
    quint16 MeetingdHttpPort() const override { return kWebPort; }

    void SetUp() override
    {
        // Only another program holding the port is a reason not to run; any
        // other failure to bind it is this journey's to report.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, kWebPort)) {
            if (probe.serverError() == QAbstractSocket::AddressInUseError)
                GTEST_SKIP() << "port 80 of 127.0.0.1 is taken by another program, so this journey cannot start "
                                "meetingd there (the package's own port); free it to run the journey";
            FAIL() << "port 80 cannot be bound: " << probe.errorString().toStdString();
        }
        probe.close();
        Journey::SetUp();
    }
};

} // namespace

TEST_F(PortEightyJourney, SignedInWithTheDefaultsOnPortEightyTheWhiteboardTakesAStroke)
{
    ASSERT_EQ(HttpPort(), kWebPort);
    // Nothing configured: the sign-in dialog's own address and port.
    JourneyParticipant& user = Participant(QStringLiteral("test"));
    ASSERT_TRUE(user.Start({}));
    const QString login = Text("Caption_MeetingDlg_Login");
    ASSERT_TRUE(WaitUntil([&] { return user.HasWindow(login); }, 20000)) << user.Output().toStdString();
    user.Click(QStringLiteral("CLoginMeetingDlg"), kPasswordEdit);
    user.Type(QStringLiteral("test123"));
    Step(QStringLiteral("sign-in with the defaults"), &user, login);
    user.Click(QStringLiteral("CLoginMeetingDlg"), kLoginOk);

    const QString list = Text("MeetListDlg_Title");
    int row = -1;
    ASSERT_TRUE(WaitUntil([&] {
        if (!user.HasWindow(list))
            return false;
        const QStringList rows = user.Texts(QStringLiteral("CMeetListDlg"), kMeetingList);
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].section(QLatin1Char('\t'), 1, 1).endsWith(QStringLiteral("1001")))
                row = i;
        return row >= 0;
    }, 20000)) << "no meeting list: " << user.WindowTitles().join(QLatin1Char(',')).toStdString();
    Step(QStringLiteral("meeting list"), &user, list);
    const QJsonArray cell =
        user.Ask(QStringLiteral("cell CMeetListDlg %1 %2 %3").arg(kMeetingList).arg(row).arg(kJoinColumn))[QStringLiteral("rect")].toArray();
    ASSERT_EQ(cell.size(), 4) << "no Join cell";
    user.ClickAt(QPoint(cell[0].toInt() + 12, cell[1].toInt() + cell[3].toInt() / 2));
    ASSERT_TRUE(WaitUntil([&] { return user.HasWindow(MeetingTitle()) && RosterHas(user, QStringLiteral("Test User")); }, 30000))
        << user.Output().toStdString();

    // The whiteboard's movie comes from http://127.0.0.1:80/ and stays.
    user.Raise(MeetingTitle());
    user.ClickTab(Text("MRC_WhiteBoard"));
    user.Click(QStringLiteral("CTopDlg"), kControlButton);
    bool pen = false;
    ASSERT_TRUE(WaitUntil([&] { return JourneyWhiteboard::Element(user, QStringLiteral("#pen"), &pen).isValid() && pen; }, 30000))
        << "the whiteboard's movie never showed its pen: " << user.Output().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(user, m_display) == 0; }, 10000)) << "the board is not on the screen";
    Step(QStringLiteral("the whiteboard from port 80"), &user);
    ASSERT_TRUE(WaitUntil([&] {
        user.Raise(MeetingTitle());
        const QRect board = user.Rect(QStringLiteral("CWBDialog"));
        user.DragFrom(QPoint(board.left() + board.width() * 3 / 10, board.top() + board.height() * 2 / 5),
                      QPoint(board.left() + board.width() * 7 / 10, board.top() + board.height() * 3 / 5));
        return WaitUntil([&] { return RedOnBoard(user, m_display) > kStroke; }, 1500);
    }, 20000)) << "the stroke never showed on the board";
    Step(QStringLiteral("a stroke on the board"), &user);
    EXPECT_FALSE(user.Output().contains(QStringLiteral("movie navigation to"))) << user.Output().toStdString();
    ASSERT_TRUE(Leave(user));
}

// A text file named as a picture, opened from the whiteboard: meetingd
// refuses it, and the uploader is told which file and why; nobody lists it.
TEST_F(Journey, ADocumentTheServerRefusesIsSaidAndListedNowhere)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString fake = files.filePath(QStringLiteral("holiday.png"));
    {
        QFile file(fake);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("these are notes, not a picture\n") > 0);
    }
    JourneyParticipant& test = JoinByAddress(QStringLiteral("Test"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(test, QStringLiteral("Bea")); }, 15000));
    for (JourneyParticipant* participant : {&test, &bea}) {
        participant->Raise(MeetingTitle());
        participant->ClickTab(Text("MRC_WhiteBoard"));
    }
    test.Raise(MeetingTitle());
    test.Click(QStringLiteral("CTopDlg"), kControlButton);
    bool open = false;
    ASSERT_TRUE(WaitUntil([&] { return JourneyWhiteboard::Element(test, QStringLiteral("#open"), &open).isValid() && open; }, 20000))
        << "Test never got the data control";
    test.ClickAt(JourneyWhiteboard::Element(test, QStringLiteral("#open")).center());
    ASSERT_TRUE(AnswerFileDialog(test, Text("FileDialog_Title_UpLoad"), fake));

    const QString said = Text("PM_label_upload_refusedDamaged").arg(QStringLiteral("holiday.png"));
    ASSERT_TRUE(WaitUntil([&] { return test.Texts(QStringLiteral("QMessageBox")).contains(said); }, 60000))
        << "nothing said; the bottom bar shows "
        << test.Texts(QStringLiteral("CBottomDlg"), kRoomInfo).join(u'|').toStdString();
    EXPECT_EQ(test.Texts(QStringLiteral("CBottomDlg"), kRoomInfo).value(0), Text("PM_label_upload_failed"));
    Step(QStringLiteral("the refused file is said"));
    ASSERT_TRUE(test.ClickButton(QStringLiteral("OK")));
    const auto lists = [](JourneyParticipant& participant) {
        for (const QString& row : participant.Texts(QStringLiteral("CDocListDlg"), kDocumentList))
            if (row.split(u'\t').contains(QStringLiteral("holiday.png")))
                return true;
        return false;
    };
    EXPECT_FALSE(lists(test));
    EXPECT_FALSE(lists(bea));
    // The next upload may start.
    EXPECT_TRUE(WaitUntil([&] { return JourneyWhiteboard::Element(test, QStringLiteral("#open"), &open).isValid() && open; }, 5000));
    Step(QStringLiteral("nobody lists it"), &test);
}
