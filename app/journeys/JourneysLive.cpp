// The live meeting journey in meeting 1002: the chairman starts, pauses and
// resumes the live meeting and the attendee's bars follow; he records on the
// server and stops, and the web service lists the recording with its length;
// he makes everybody follow his layout, also an attendee who leaves and comes
// back; he switches to Chinese while the attendee stays in English. On a
// display of two monitors the video panel goes full screen on the other one
// and back; in meeting 1001 under chairman control the chairman's layout
// reaches the other participant.

#include "Journey.h"
#include "JourneyControls.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// The top bar's buttons and the bottom bar's live status.
constexpr int kRecordButton = 1023;
constexpr int kStatusLine = 1069;
constexpr int kElapsed = 1073;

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

bool PanelShown(JourneyParticipant& participant, const char* panel)
{
    return participant.Rect(QLatin1String(panel)).isValid();
}

// A journey whose display is two monitors side by side.
class TwoMonitorJourney : public Journey
{
protected:
    TwoMonitorJourney() { m_display.SetMonitors(2); }
};

} // namespace

TEST_F(Journey, LiveMeetingRecordingFollowingAndLanguage)
{
    JourneyParticipant& test = JoinByAddress(QStringLiteral("Test"), 1, QStringLiteral("1002"));
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2, QStringLiteral("1002"));
    ASSERT_TRUE(TakeChairSeenBy(test, bea));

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
    // The bottom bar's state texts too: the status line and the clock.
    EXPECT_EQ(FirstText(test, "CBottomDlg", kLiveStatus), Text("BOTTOMDLG_btn_Living", QStringLiteral("zh_CN")));
    EXPECT_TRUE(WaitUntil([&] { return FirstText(test, "CBottomDlg", kElapsed).startsWith(Text("CBM_label_time_hold", QStringLiteral("zh_CN"))); }, 3000))
        << FirstText(test, "CBottomDlg", kElapsed).toStdString();
    EXPECT_NE(FirstText(test, "CBottomDlg", kStatusLine), FirstText(back, "CBottomDlg", kStatusLine))
        << "the status line stayed English: " << FirstText(test, "CBottomDlg", kStatusLine).toStdString();
    Step(QStringLiteral("the chairman in Chinese"), &test);
}

TEST_F(TwoMonitorJourney, VideoPanelFullScreenOnTheOtherMonitorAndBack)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    // Meeting 1001 opens in data mode, which shows no video panel.
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_synthetic")}));
    QRect inWindow;
    ASSERT_TRUE(WaitUntil([&] { return (inWindow = ann.Rect(QStringLiteral("CVideoPanelDlg"))).isValid(); }, 5000))
        << "no video panel in the window";
    // The window opens where the pointer is; the panel goes to the other monitor.
    const QRect window = ann.Rect(QStringLiteral("CMeetingMainDlg"));
    const int otherMonitor = window.center().x() < JourneyDisplay::kWidth ? JourneyDisplay::kWidth : 0;

    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("Top_ShowMultiScreen")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(Text("Video_Title")); }, 5000))
        << ann.WindowTitles().join(QLatin1Char(',')).toStdString();
    QRect alone;
    ASSERT_TRUE(WaitUntil([&] {
        alone = ann.Rect(QStringLiteral("CVideoPanelDlg"));
        return alone.left() == otherMonitor;
    }, 5000)) << "the panel is at " << alone.x() << "," << alone.y() << ", not on the monitor at " << otherMonitor;
    EXPECT_EQ(alone.width(), JourneyDisplay::kWidth);
    const QJsonObject checks = ann.Ask(QStringLiteral("check CVideoPanelDlg"));
    EXPECT_TRUE(checks[QStringLiteral("findings")].toArray().isEmpty()) << QJsonDocument(checks).toJson().toStdString();
    Step(QStringLiteral("the video panel on the other monitor"), &ann, Text("Video_Title"));

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("Top_ShowMultiScreen")}));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(Text("Video_Title")); }, 5000));
    QRect back;
    EXPECT_TRUE(WaitUntil([&] { return (back = ann.Rect(QStringLiteral("CVideoPanelDlg"))) == inWindow; }, 5000))
        << "back at " << back.x() << "," << back.y() << " " << back.width() << "x" << back.height();
    Step(QStringLiteral("the video panel back in the window"), &ann);
}

TEST_F(Journey, ChairmansLayoutReachesTheOthersUnderChairmanControl)
{
    JourneyParticipant& test = JoinByAddress(QStringLiteral("Test"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(test, bea));
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_MeetMode"), Text("TBM_label_speakerMode")}));
    ASSERT_TRUE(WaitUntil([&] { return !bea.Enabled(QStringLiteral("CTopDlg"), kLayoutButton); }, 10000))
        << "Bea may still pick her own layout";

    // Video mode: no data area; data mode: no video panel; on both sides.
    test.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    EXPECT_TRUE(WaitUntil([&] { return !PanelShown(test, "CDataDlg") && !PanelShown(bea, "CDataDlg"); }, 10000));
    Step(QStringLiteral("Bea in the chairman's video mode"), &bea);
    test.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_data")}));
    EXPECT_TRUE(WaitUntil([&] { return PanelShown(bea, "CDataDlg") && !PanelShown(bea, "CVideoPanelDlg"); }, 10000));
    Step(QStringLiteral("Bea in the chairman's data mode"), &bea);
}
