// Recording on the server and a shared file's end, in meeting 1002: Ann
// (the chairman) records five seconds of her test camera on the server; the
// recorded-meeting page lists the recording without Refresh, and its player
// plays the test pattern, moving; the same when she is alone and nobody
// watches her camera (the recording itself asks for it). Then a short file
// she shares plays to its end: everybody gets her camera back and her panel
// stops by itself.

#include "Journey.h"
#include "JourneyControls.h"
#include "JourneyFileDialog.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int kRecordButton = 1023;
constexpr int kVodList = 1266;
constexpr int kMediaPlay = 1070;

// The rows of the recorded-meeting page's list.
int RecordRows(JourneyParticipant& participant)
{
    int rows = 0;
    while (rows < 200 && RectOf(participant.Ask(QStringLiteral("cell CVodDlg %1 %2 0").arg(kVodList).arg(rows))).isValid())
        ++rows;
    return rows;
}

// Where the player's picture is on the screen: the video element of the page.
QRect PlayerBox(JourneyParticipant& participant)
{
    const QJsonArray rects = participant.Ask(QStringLiteral("dom CVodDlg video"))[QStringLiteral("rects")].toArray();
    if (rects.isEmpty())
        return QRect();
    const QJsonArray rect = rects[0].toArray();
    return rect.size() == 4 ? QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt()) : QRect();
}

// A video of one flat colour (191, 0, 191: the magenta of the look).
bool MakeFlatVideo(const QString& path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("color=c=0xBF00BF:s=320x240:r=15:d=%1").arg(seconds), QStringLiteral("-c:v"),
                  QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("2"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

} // namespace

class RecordingJourney : public Journey
{
protected:
    // Ann (chairman) and Bea in 1002; Bea lays out data and video and
    // watches Ann's camera, so Ann's camera is published.
    void MeetAnnAndBea()
    {
        const auto address = [this](const QString& name, int account) {
            return QStringLiteral("ivra://127.0.0.1:%1/1002/%2/0/0/%3/1/52014/").arg(HttpPort()).arg(name).arg(account);
        };
        m_ann = &JoinWith(QStringLiteral("Ann"), address(QStringLiteral("Ann"), 1));
        m_bea = &JoinWith(QStringLiteral("Bea"), address(QStringLiteral("Bea"), 2));
        JourneyParticipant& ann = *m_ann;
        JourneyParticipant& bea = *m_bea;
        ASSERT_TRUE(TakeChairSeenBy(ann, bea));
        bea.Raise(MeetingTitle());
        ASSERT_TRUE(ChooseFromMenu(bea, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_synthetic")}));
        ASSERT_TRUE(WaitUntil([&] { return bea.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000))
            << "Bea shows no video panel";
        m_annId = RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("user")].toInt();
        ASSERT_NE(m_annId, 0);
        ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("video")].toInt() != 0; }, 10000))
            << "Ann shows no camera";
        bea.Raise(MeetingTitle());
        const QJsonArray row = RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("rect")].toArray();
        bea.ClickAt(QPoint(row[0].toInt() + row[2].toInt() / 3, row[1].toInt() + row[3].toInt() / 2));
        ASSERT_TRUE(WaitUntil([&] { return bea.VideoTile(m_annId).isValid(); }, 5000)) << "no tile for Ann";
        ASSERT_TRUE(WaitUntil([&] { return CameraBarsIn(bea, bea.VideoTile(m_annId)); }, 15000))
            << "Bea's tile of Ann shows no test pattern";
    }

    // Ann records five seconds on the server from her recorded-meeting page,
    // which lists the recording without Refresh; she plays it, and the
    // player shows her camera's test pattern, moving.
    void RecordAndPlayBack()
    {
        JourneyParticipant& ann = *m_ann;
        // Ann's recorded-meeting page, open before she records.
        ann.Raise(MeetingTitle());
        ASSERT_TRUE(WaitUntil([&] { return ann.ClickTab(Text("VOD_Tab_Title")); }, 10000)) << "Ann has no recordings tab";
        ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVodDlg"), kVodRefresh); }, 10000));
        const int before = RecordRows(ann);

        // Five seconds of the camera, recorded on the server.
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kRecordButton, {Text("ULM_menu_recordserver_start")}));
        ASSERT_TRUE(WaitUntil([&] { return ann.Texts(QStringLiteral("CTopDlg"), kRecordButton).contains(Text("TBM_label_Recording")); }, 10000));
        WaitUntil([] { return false; }, 5000);
        ann.Raise(MeetingTitle());
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kRecordButton, {Text("ULM_menu_recordserver_stop")}));
        ASSERT_TRUE(WaitUntil([&] { return ann.ClickButton(QStringLiteral("Yes")); }, 10000)) << "no question to stop";

        // Listed without Refresh.
        ASSERT_TRUE(WaitUntil([&] { return RecordRows(ann) == before + 1; }, 15000))
            << "the page lists " << RecordRows(ann) << " recordings, " << before << " before";
        Step(QStringLiteral("the new recording is listed"), &ann);

        ASSERT_NO_FATAL_FAILURE(PlayAndSeeTheTestPattern(before));
    }

    // Ann plays row `row` of her recorded-meeting page; the player shows the
    // test pattern, moving.
    void PlayAndSeeTheTestPattern(int row)
    {
        JourneyParticipant& ann = *m_ann;
        ann.Raise(MeetingTitle());
        const QRect start = RectOf(ann.Ask(QStringLiteral("cell CVodDlg %1 %2 2").arg(kVodList).arg(row)));
        ASSERT_TRUE(start.isValid()) << "no start link";
        ann.ClickAt(start.center());
        QRect player;
        ASSERT_TRUE(WaitUntil([&] { return (player = PlayerBox(ann)).isValid(); }, 15000)) << "no player on Ann's page";
        // The clip is five seconds long, and on a loaded machine the player
        // can take most of them to show it: the motion is looked for while
        // it plays, from its first picture of the camera on.
        QImage first;
        ASSERT_TRUE(WaitUntil([&] {
            ann.Raise(MeetingTitle());
            const QImage shot = m_display.Grab();
            if (!BarsIn(shot, player))
                return false;
            if (first.isNull())
                first = shot;
            return Changed(first, shot, player) > 0.002;
        }, 20000)) << (first.isNull() ? "the player shows no picture of the camera" : "the player's picture stands still");
        Step(QStringLiteral("the recording plays and moves"), &ann);
    }

    // The test camera's colour bars show there.
    bool CameraBarsIn(JourneyParticipant& participant, const QRect& area)
    {
        participant.Raise(MeetingTitle());
        return BarsIn(m_display.Grab(), area);
    }

    // The test pattern's colour bars fill part of the area of the screen shot.
    static bool BarsIn(const QImage& shot, const QRect& area)
    {
        const Look look = LookAt(shot, area);
        return look.yellow > 0.03 && look.cyan > 0.03;
    }

    JourneyParticipant* m_ann = nullptr;
    JourneyParticipant* m_bea = nullptr;
    int m_annId = 0;
};

TEST_F(RecordingJourney, AServerRecordingOfTheCameraPlaysBack)
{
    ASSERT_NO_FATAL_FAILURE(MeetAnnAndBea());
    Step(QStringLiteral("Bea watches Ann's camera"), m_bea);
    ASSERT_NO_FATAL_FAILURE(RecordAndPlayBack());
}

TEST_F(RecordingJourney, ACameraNobodyWatchesIsRecordedToo)
{
    // Ann alone in 1002 with her camera on: nobody watches it, so her program
    // publishes it only because the recording asks for it.
    m_ann = &JoinWith(QStringLiteral("Ann"), QStringLiteral("ivra://127.0.0.1:%1/1002/Ann/0/0/1/1/52014/").arg(HttpPort()));
    JourneyParticipant& ann = *m_ann;
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("video")].toInt() != 0; }, 10000))
        << "Ann shows no camera";
    Step(QStringLiteral("Ann alone, her camera on"), &ann);
    ASSERT_NO_FATAL_FAILURE(RecordAndPlayBack());
}

TEST_F(RecordingJourney, TheDemoRecordingPlays)
{
    // 1002's seeded "Product demo": meetingd made its media at its start.
    m_ann = &JoinWith(QStringLiteral("Ann"), QStringLiteral("ivra://127.0.0.1:%1/1002/Ann/0/0/1/1/52014/").arg(HttpPort()));
    JourneyParticipant& ann = *m_ann;
    ASSERT_TRUE(TakeChair(ann));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickTab(Text("VOD_Tab_Title")); }, 10000)) << "Ann has no recordings tab";
    ASSERT_TRUE(WaitUntil([&] { return RecordRows(ann) == 1; }, 10000)) << RecordRows(ann) << " recordings listed";
    Step(QStringLiteral("the demo recording is listed"), &ann);
    ASSERT_NO_FATAL_FAILURE(PlayAndSeeTheTestPattern(0));
}

TEST_F(RecordingJourney, ASharedFileThatEndsGivesEverybodyTheCameraBack)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString video = files.filePath(QStringLiteral("short.mp4"));
    ASSERT_TRUE(MakeFlatVideo(video, 4)) << "ffmpeg made no video";
    ASSERT_NO_FATAL_FAILURE(MeetAnnAndBea());
    JourneyParticipant& ann = *m_ann;
    JourneyParticipant& bea = *m_bea;

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("Caption_MeetingDlg_ShareMedia")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CMediaDlg"), kMediaOpen).isValid(); }, 5000))
        << "no media panel";
    ann.Click(QStringLiteral("CMediaDlg"), kMediaOpen);
    ASSERT_TRUE(AnswerFileDialog(ann, QStringLiteral("Open"), video));
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CMediaDlg"), kMediaStop); }, 10000))
        << "the panel did not start the file";
    ASSERT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        return LookAt(m_display.Grab(), bea.VideoTile(m_annId)).magenta > 0.5;
    }, 15000)) << "Bea does not see the file";
    Step(QStringLiteral("Bea sees the file"), &bea);

    // The file ends: Bea sees Ann's camera again, and Ann's panel is idle.
    ASSERT_TRUE(WaitUntil([&] { return CameraBarsIn(bea, bea.VideoTile(m_annId)); }, 20000))
        << "Bea is left with the file's last picture";
    Step(QStringLiteral("Bea sees Ann's camera again"), &bea);
    EXPECT_TRUE(WaitUntil([&] { return !ann.Enabled(QStringLiteral("CMediaDlg"), kMediaStop); }, 5000))
        << "Ann's panel still plays";
    EXPECT_FALSE(ann.Enabled(QStringLiteral("CMediaDlg"), kMediaPlay));
    EXPECT_EQ(ann.Texts(QStringLiteral("CMediaDlg"), kMediaEnd).join(QString()), QStringLiteral("00:00:00"));
    ann.Raise(Text("Caption_MeetingDlg_ShareMedia"));
    Step(QStringLiteral("Ann's panel after the end"), &ann, Text("Caption_MeetingDlg_ShareMedia"));
}
