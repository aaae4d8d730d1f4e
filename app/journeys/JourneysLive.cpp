// The live meeting journey in meeting 1002: the chairman starts, pauses and
// resumes the live meeting and the attendee's bars follow; he records on the
// server and stops, and the web service lists the recording with its length;
// he makes everybody follow his layout, also an attendee who leaves and comes
// back; he switches to Chinese while the attendee stays in English. (The
// second-screen command needs two monitors; the journey's display has one.)

#include "Journey.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// The top bar's buttons and the bottom bar's live status.
constexpr int kLiveButton = 1000;
constexpr int kRecordButton = 1023;
constexpr int kLayoutButton = 1031;
constexpr int kLanguageButton = 1032;
constexpr int kLiveStatus = 1075;

QString FirstText(JourneyParticipant& participant, const char* panel, int control)
{
    const QStringList texts = participant.Texts(QLatin1String(panel), control);
    return texts.isEmpty() ? QString() : texts.front();
}

// Record.GetMeetingRecord of the meeting, as the recorded-meeting page asks it.
QByteArray MeetingRecords(quint16 port, int meeting)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/amfphp/json.php/Record.GetMeetingRecord").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = network.post(request, "0=" + QByteArray::number(meeting));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace

TEST_F(Journey, LiveMeetingRecordingFollowingAndLanguage)
{
    JourneyParticipant& test = JoinByAddress(QStringLiteral("Test"), 1, QStringLiteral("1002"));
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2, QStringLiteral("1002"));
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(test, QStringLiteral("Bea")); }, 15000));
    ASSERT_TRUE(TakeChair(test));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Test"))[QStringLiteral("chairman")].toBool(); }, 10000));

    // Live: started, paused, resumed; Bea's bottom bar follows.
    const auto beaLive = [&] { return FirstText(bea, "CBottomDlg", kLiveStatus); };
    ASSERT_TRUE(WaitUntil([&] { return test.Enabled(QStringLiteral("CTopDlg"), kLiveButton); }, 10000));
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kLiveButton, {Text("ULM_menu_StartLive")}));
    ASSERT_TRUE(WaitUntil([&] { return beaLive() == Text("BOTTOMDLG_btn_Living"); }, 10000)) << beaLive().toStdString();
    Step(QStringLiteral("live for Bea"), &bea);
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kLiveButton, {Text("ULM_menu_StopLive")}));
    ASSERT_TRUE(WaitUntil([&] { return beaLive() == Text("BOTTOMDLG_btn_LivePause"); }, 10000)) << beaLive().toStdString();
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kLiveButton, {Text("ULM_menu_ReStartLive")}));
    ASSERT_TRUE(WaitUntil([&] { return beaLive() == Text("BOTTOMDLG_btn_Living"); }, 10000)) << beaLive().toStdString();

    // Recording on the server: Bea's top bar shows it; stopped after the question.
    const auto beaRecord = [&] { return FirstText(bea, "CTopDlg", kRecordButton); };
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kRecordButton, {Text("ULM_menu_recordserver_start")}));
    ASSERT_TRUE(WaitUntil([&] { return beaRecord() == Text("TBM_label_Recording"); }, 10000)) << beaRecord().toStdString();
    Step(QStringLiteral("recording for Bea"), &bea);
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kRecordButton, {Text("ULM_menu_recordserver_stop")}));
    ASSERT_TRUE(WaitUntil([&] { return test.ClickButton(QStringLiteral("Yes")); }, 10000)) << "no question to stop";
    ASSERT_TRUE(WaitUntil([&] { return beaRecord() == Text("TBM_label_MeetingRecord"); }, 10000)) << beaRecord().toStdString();
    QByteArray records;
    ASSERT_TRUE(WaitUntil(
        [&] {
            records = MeetingRecords(HttpPort(), 1002);
            return records.contains("duration") && records.contains("Demo meeting of product type 1");
        },
        10000))
        << records.toStdString();

    // Following the layout: Bea's layout button locks, also after she rejoins.
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kLayoutButton, {Text("Top_Menu_FollowLayout")}));
    ASSERT_TRUE(WaitUntil([&] { return !bea.Enabled(QStringLiteral("CTopDlg"), kLayoutButton); }, 10000));
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    Step(QStringLiteral("Bea follows the video layout"), &bea);
    ASSERT_TRUE(Leave(bea));
    JourneyParticipant& back = JoinByAddress(QStringLiteral("Bea again"), 2, QStringLiteral("1002"));
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(back, QStringLiteral("Test")); }, 15000));
    ASSERT_TRUE(WaitUntil([&] { return !back.Enabled(QStringLiteral("CTopDlg"), kLayoutButton); }, 10000));
    EXPECT_EQ(FirstText(back, "CBottomDlg", kLiveStatus), Text("BOTTOMDLG_btn_Living"));
    Step(QStringLiteral("Bea back, still following"), &back);

    // Chinese for the chairman only.
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kLanguageButton, {QStringLiteral("简体中文")}));
    const QString chinese = Text("TBM_label_MeetingRecord", QStringLiteral("zh_CN"));
    ASSERT_TRUE(WaitUntil([&] { return FirstText(test, "CTopDlg", kRecordButton) == chinese; }, 10000))
        << FirstText(test, "CTopDlg", kRecordButton).toStdString();
    EXPECT_EQ(FirstText(back, "CTopDlg", kRecordButton), Text("TBM_label_MeetingRecord"));
    Step(QStringLiteral("the chairman in Chinese"), &test);
}
