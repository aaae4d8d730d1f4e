// The roll call and the invitation link in meeting 1001: the chairman calls
// the roll, the attendee reports present in her countdown and the chairman's
// result lists her, and his user status shows her account present; the
// chairman's invitation link opens meetingd's page,
// whose address a third participant joins with. The telephone call in 1002:
// the chairman draws a winner among both, and the attendee's window ends on
// it; the chairman dials "0123" through meetingd's gateway, the callee joins the
// attendee's list with the floor, and the chairman hangs up from his list.

#include "Journey.h"
#include "JourneyControls.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr int kResultList = 1266;
constexpr int kInvitedList = 1363;
constexpr int kPrizeStop = 1071;

// The page's body, empty when it could not be read.
QString Fetch(const QString& address)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(address)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QString body = reply->isFinished() && reply->error() == QNetworkReply::NoError ? QString::fromUtf8(reply->readAll())
                                                                                          : QString();
    reply->deleteLater();
    return body;
}

} // namespace

TEST_F(Journey, RollCallIsAnsweredAndTheInvitationLinkBringsAThirdParticipant)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));

    // The set-up: 20 seconds typed over the offered 10.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("TBM_label_Named")}));
    const QString rollCall = Text("CM_label_named");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(rollCall); }, 5000));
    ann.Raise(rollCall);
    const QRect time = ann.Rect(QStringLiteral("CNamedDlg"), kReplyTime);
    ann.ClickAt(QPoint(time.left() + 10, time.center().y()));
    ann.Key("End");
    for (int i = 0; i < 4; ++i)
        ann.Key("BackSpace");
    ann.Type(QStringLiteral("20"));
    Step(QStringLiteral("Ann sets the reply time"), &ann, rollCall);
    ASSERT_TRUE(ann.ClickButton(Text("rotation_ok")));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(rollCall); }, 5000));

    // Bea's countdown; she reports present.
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(rollCall); }, 10000)) << bea.WindowTitles().join(u',').toStdString();
    Step(QStringLiteral("Bea's countdown"), &bea, rollCall);
    // One click, whichever of her windows is active: the countdown belongs
    // to her modal meeting window.
    ASSERT_TRUE(bea.ClickButton(Text("Named_label_attend")));
    ASSERT_TRUE(WaitUntil([&] { return !bea.HasWindow(rollCall); }, 5000)) << "Bea's countdown stays open";

    // When the time is up Ann sees who reported.
    const QString result = Text("CM_label_namedresult");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(result); }, 40000));
    const QStringList rows = ann.Texts(QStringLiteral("CNamedResultDlg"), kResultList);
    Step(QStringLiteral("Ann's roll-call result"), &ann, result);
    ASSERT_EQ(rows.size(), 2) << rows.join(u'|').toStdString();
    for (const QString& row : rows)
        EXPECT_EQ(row.section(u'\t', 2, 2), Text("TBM_label_reported")) << row.toStdString();
    ASSERT_TRUE(ann.Close(result));

    // The user status: of the invited accounts, Bea's is present (under the
    // name she joined with) and Bob's is not.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("UserStatus_label")}));
    const QString status = Text("UserStatus_label");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(status); }, 5000));
    const QStringList invited = ann.Texts(QStringLiteral("CUserStatusDlg"), kInvitedList);
    Step(QStringLiteral("Ann's user status"), &ann, status);
    EXPECT_TRUE(invited.contains(QStringLiteral("Bea\t") + Text("TBM_label_reported"))) << invited.join(u'|').toStdString();
    EXPECT_TRUE(invited.contains(QStringLiteral("Bob\t") + Text("TBM_label_noreport"))) << invited.join(u'|').toStdString();
    ASSERT_TRUE(ann.Close(status));

    // The invitation link keeps the web server's port and opens meetingd's page.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("TBM_label_invit")}));
    const QString invite = Text("TBM_label_invit");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(invite); }, 5000));
    const QString link = ann.Texts(QStringLiteral("CInviteDlg"), kInviteLink).value(0);
    Step(QStringLiteral("Ann's invitation link"), &ann, invite);
    EXPECT_EQ(link, QStringLiteral("http://127.0.0.1:%1/52013").arg(HttpPort()));
    const QString page = Fetch(link + QStringLiteral("?name=Cleo"));
    const QRegularExpressionMatch join = QRegularExpression(QStringLiteral("href=\"(ivra://[^\"]+)\"")).match(page);
    ASSERT_TRUE(join.hasMatch()) << page.toStdString();
    ASSERT_TRUE(ann.Close(invite));

    JoinWith(QStringLiteral("Cleo"), join.captured(1));
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, QStringLiteral("Cleo")); }, 15000));
    Step(QStringLiteral("Cleo joined with the link"), &bea, MeetingTitle());
}

TEST_F(Journey, PrizeDrawEndsOnTheWinnerForBothAndATelephoneCalleeIsHungUpFromTheList)
{
    // Meeting 1002 has the gateway's telephone and H.323 calls, and its own serial.
    JourneyParticipant& ann = JoinLive(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinLive(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));

    // The draw among both participants: Bea watches it end on the winner.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("TBM_label_GetPrize")}));
    const QString prize = Text("TBM_label_GetPrize");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(prize); }, 5000));
    ann.Raise(prize);
    ann.Click(QStringLiteral("CGetPrizeDlg"), kPrizeSelectAll);
    Step(QStringLiteral("Ann ticks both"), &ann, prize);
    ann.Click(QStringLiteral("CGetPrizeDlg"), kPrizeStart);
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(prize); }, 10000));
    Step(QStringLiteral("Bea watches the draw"), &bea, prize);
    ann.Click(QStringLiteral("CPrizeDlg"), kPrizeStop);
    // The language file quotes the text to keep its trailing blank.
    const QString winner = Text("Prize_label_PrizeUser").remove(u'"');
    ASSERT_TRUE(WaitUntil([&] { return bea.Texts(QStringLiteral("CPrizeDlg"), kPrizeName).value(0).startsWith(winner); }, 10000))
        << bea.Texts(QStringLiteral("CPrizeDlg"), kPrizeName).join(u'|').toStdString();
    const QString shown = bea.Texts(QStringLiteral("CPrizeDlg"), kPrizeName).value(0).mid(winner.size());
    EXPECT_TRUE(shown == QStringLiteral("Ann") || shown == QStringLiteral("Bea")) << shown.toStdString();
    Step(QStringLiteral("Bea sees the winner"), &bea, prize);
    ann.Click(QStringLiteral("CPrizeDlg"), kPrizeStop);
    // Ann's draw window, her set-up and Bea's window are closed.
    for (JourneyParticipant* user : {&ann, &bea}) {
        for (int tries = 0; tries < 4 && user->HasWindow(prize); ++tries) {
            user->Close(prize);
            WaitUntil([] { return false; }, 300);
        }
    }

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("MakeCallDlg_Title")}));
    const QString pad = Text("MakeCallDlg_Title");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(pad); }, 5000));
    ann.Raise(pad);
    for (const int key : {kDialKeyZero, kDialKeyOne, kDialKeyOne + 1, kDialKeyOne + 2})
        ann.Click(QStringLiteral("CMakeCallDlg"), key);
    ann.Click(QStringLiteral("CMakeCallDlg"), kDialCall);
    Step(QStringLiteral("Ann dials 0123"), &ann, pad);

    // The gateway answers after a second: the callee joins with the floor.
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, QStringLiteral("0123")); }, 15000));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("0123"))[QStringLiteral("audio")].toInt() == 1; }, 10000))
        << QJsonDocument(RosterRow(bea, QStringLiteral("0123"))).toJson().toStdString();
    Step(QStringLiteral("Bea's list holds the callee"), &bea, MeetingTitle());

    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("0123")); }, 10000));
    ann.Close(pad);
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("0123"), Text("MakeCallDlg_BtnHangup")));
    ASSERT_TRUE(WaitUntil([&] { return !RosterHas(bea, QStringLiteral("0123")); }, 15000));
    Step(QStringLiteral("the callee is gone"), &bea, MeetingTitle());
}
