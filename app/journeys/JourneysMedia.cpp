// Media as users meet it. In the meeting of product type 1, Ann, the
// chairman, shares a video file of one flat colour from the tools menu's
// media panel and Bea, watching Ann, sees that colour; Ann then plays the
// meeting's recording on the recorded-meeting page, and Bea's page plays it
// too, as does the page of Cid, who joins later. In the first meeting Ann
// records the meeting for a few seconds into the file the record dialog
// offers; when she stops, the dialog names the file and ffprobe finds its
// video and its sound.

#include "Journey.h"
#include "JourneyControls.h"
#include "JourneyFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The media panel.
// The recorded-meeting page.
constexpr int kVodList = 1266;
constexpr int kVodStop = 1071;
// The record dialogs.
constexpr int kRecordPath = 1285;

// The recorded meetings' tab, in English.
QString VodTab()
{
    return Journey::Text("VOD_Tab_Title");
}

// A video of one flat colour (191, 0, 191: the magenta of the look), long
// enough to be still playing while the journey looks.
bool MakeFlatVideo(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=0xBF00BF:s=320x240:r=15:d=60"),
                  QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("2"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// The codecs of a file's streams of one kind ("v", "a") as ffprobe finds
// them ("" when none or no ffprobe).
QString CodecOf(const QString& path, const QString& kind)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                              kind, QStringLiteral("-show_entries"),
                                              QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
                                              QStringLiteral("csv=p=0"), path});
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
        return QString();
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

// The page shows the player (and its stop button), not the list: the texts
// the page shows are those of its visible controls.
bool PlayerShown(JourneyParticipant& participant)
{
    const QStringList texts = participant.Texts(QStringLiteral("CVodDlg"));
    return texts.contains(Journey::Text("VOD_StopShare")) && !texts.contains(Journey::Text("VOD_RefreshList"));
}

// The player page itself came, with the recording's name: the server shows it
// only to the meeting's participants, whose session the page's browser holds.
bool PlayerPageNames(JourneyParticipant& participant, const QString& name)
{
    const QJsonArray texts = participant.Ask(QStringLiteral("dom CVodDlg #name"))[QStringLiteral("texts")].toArray();
    return !texts.isEmpty() && texts[0].toString() == name;
}

} // namespace

TEST_F(Journey, AFileIsSharedAndARecordingPlaysForEverybody)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString video = files.filePath(QStringLiteral("flat.mp4"));
    ASSERT_TRUE(MakeFlatVideo(video)) << "ffmpeg made no video";

    auto address = [this](const QString& name, int account) {
        return QStringLiteral("ivra://127.0.0.1:%1/1002/%2/0/0/%3/1/52014/").arg(HttpPort()).arg(name).arg(account);
    };
    JourneyParticipant& ann = JoinWith(QStringLiteral("Ann"), address(QStringLiteral("Ann"), 1));
    JourneyParticipant& bea = JoinWith(QStringLiteral("Bea"), address(QStringLiteral("Bea"), 2));
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    // Bea lays her window out for data and video (here the chairman's layout reaches
    // only those who follow it).
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(bea, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_synthetic")}));
    ASSERT_TRUE(WaitUntil([&] { return bea.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000))
        << "Bea shows no video panel";
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));

    // Ann opens the media panel from the tools menu and opens the file.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("Caption_MeetingDlg_ShareMedia")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CMediaDlg"), kMediaOpen).isValid(); }, 5000))
        << "no media panel";
    Step(QStringLiteral("Ann's media panel"), &ann, Text("Caption_MeetingDlg_ShareMedia"));
    ann.Click(QStringLiteral("CMediaDlg"), kMediaOpen);
    ASSERT_TRUE(AnswerFileDialog(ann, QStringLiteral("Open"), video));
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CMediaDlg"), kMediaStop); }, 10000))
        << "the panel did not start the file";
    // The length the media client reports shows as the end time.
    ASSERT_TRUE(WaitUntil([&] {
        return ann.Texts(QStringLiteral("CMediaDlg"), 1269).join(QString()).contains(QStringLiteral("00:01:00"));
    }, 10000)) << "no length: " << ann.Texts(QStringLiteral("CMediaDlg"), 1269).join(QStringLiteral(",")).toStdString();
    Step(QStringLiteral("Ann shares the file"), &ann, Text("Caption_MeetingDlg_ShareMedia"));

    // Bea watches Ann: a click on Ann's row; the tile shows the file's colour.
    const int annId = RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("user")].toInt();
    ASSERT_NE(annId, 0);
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("video")].toInt() != 0; }, 10000))
        << "Ann shows no camera";
    bea.Raise(MeetingTitle());
    const QJsonArray row = RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("rect")].toArray();
    bea.ClickAt(QPoint(row[0].toInt() + row[2].toInt() / 3, row[1].toInt() + row[3].toInt() / 2));
    ASSERT_TRUE(WaitUntil([&] { return bea.VideoTile(annId).isValid(); }, 5000)) << "no tile for Ann";
    Look look;
    ASSERT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        look = LookAt(m_display.Grab(), bea.VideoTile(annId));
        return look.magenta > 0.5;
    }, 15000)) << "Bea's tile of Ann shows magenta " << look.magenta << ", dark " << look.dark;
    Step(QStringLiteral("Bea sees the file"), &bea);

    // Ann stops the file.
    ann.Raise(Text("Caption_MeetingDlg_ShareMedia"));
    ann.Click(QStringLiteral("CMediaDlg"), kMediaStop);
    EXPECT_TRUE(WaitUntil([&] { return !ann.Enabled(QStringLiteral("CMediaDlg"), kMediaStop); }, 5000));

    // The recorded meetings: both open the tab; Ann starts the seeded recording.
    for (JourneyParticipant* user : {&ann, &bea}) {
        user->Raise(MeetingTitle());
        ASSERT_TRUE(user->ClickTab(VodTab())) << user->Name().toStdString() << " has no recorded-meeting tab";
    }
    ASSERT_TRUE(WaitUntil([&] { return !ann.Texts(QStringLiteral("CVodDlg"), kVodList).isEmpty(); }, 10000))
        << "Ann's page lists no recording";
    Step(QStringLiteral("the recorded meetings"), &ann);
    ann.Raise(MeetingTitle());
    const QRect start = RectOf(ann.Ask(QStringLiteral("cell CVodDlg %1 0 2").arg(kVodList)));
    ASSERT_TRUE(start.isValid()) << "no start link";
    ann.ClickAt(start.center());
    ASSERT_TRUE(WaitUntil([&] { return PlayerShown(ann); }, 10000)) << "Ann's page does not play";
    EXPECT_TRUE(ann.Enabled(QStringLiteral("CVodDlg"), kVodStop));
    ASSERT_TRUE(WaitUntil([&] { return PlayerShown(bea); }, 10000)) << "Bea's page does not play";
    EXPECT_FALSE(bea.Enabled(QStringLiteral("CVodDlg"), kVodStop)) << "Bea may stop the chairman's recording";
    EXPECT_TRUE(WaitUntil([&] { return PlayerPageNames(bea, QStringLiteral("Product demo")); }, 15000))
        << "Bea's player page is not the recording's";
    Step(QStringLiteral("Bea's page plays the recording"), &bea);

    // Cid joins later: the bus replay starts his page too.
    JourneyParticipant& cid = JoinWith(QStringLiteral("Cid"), address(QStringLiteral("Cid"), 3));
    cid.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return cid.ClickTab(VodTab()); }, 10000)) << "Cid has no recorded-meeting tab";
    ASSERT_TRUE(WaitUntil([&] { return PlayerShown(cid); }, 10000)) << "Cid's page does not play";
    EXPECT_TRUE(WaitUntil([&] { return PlayerPageNames(cid, QStringLiteral("Product demo")); }, 15000))
        << "Cid's player page is not the recording's";
    Step(QStringLiteral("Cid's page plays it too"), &cid);

    // Ann stops it: every page returns to the list.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CVodDlg"), kVodStop);
    for (JourneyParticipant* user : {&ann, &bea, &cid})
        EXPECT_TRUE(WaitUntil([&] { return !PlayerShown(*user); }, 15000)) << user->Name().toStdString();
    Step(QStringLiteral("stopped"), &bea);
}

TEST_F(Journey, AMeetingIsRecordedIntoAFileThatPlays)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("ULM_menu_record_start")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CRecordDlg"), kRecordOk).isValid(); }, 5000))
        << "no record dialog";
    Step(QStringLiteral("where the recording goes"), &ann, Text("TBM_label_MeetingRecord"));
    ann.Click(QStringLiteral("CRecordDlg"), kRecordOk);
    ASSERT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CRecordDlg"), kRecordOk).isValid(); }, 5000));
    // Three seconds of the meeting.
    WaitUntil([] { return false; }, 3000);

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("ULM_menu_record_stop")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CRecordAddrDlg"), kRecordPath).isValid(); }, 10000))
        << "no dialog naming the file";
    const QString path = ann.Texts(QStringLiteral("CRecordAddrDlg"), kRecordPath).join(QString()).trimmed();
    Step(QStringLiteral("the recording's file"), &ann, Text("TBM_label_MeetingRecord"));
    EXPECT_TRUE(path.startsWith(ann.Home())) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".asf"))) << path.toStdString();
    EXPECT_FALSE(CodecOf(path, QStringLiteral("v")).isEmpty()) << "ffprobe finds no video in " << path.toStdString();
    // The meeting's sound goes in too, silence where nobody spoke.
    EXPECT_FALSE(CodecOf(path, QStringLiteral("a")).isEmpty()) << "ffprobe finds no sound in " << path.toStdString();
    ann.Click(QStringLiteral("CRecordAddrDlg"), kRecordClose);
    EXPECT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CRecordAddrDlg"), kRecordPath).isValid(); }, 5000));
}
