// Bad input as users meet it. Ann offers the media panel files that cannot be
// played (empty, 2 GB of nothing, an mp4 cut before its index): each time the
// panel says so and stays idle, and Bea still sees Ann's camera. Ann records
// the meeting on a desktop with no program for the file: Open says that no
// program opens it and where it is, and the dialog stays.

#include "Journey.h"
#include "JourneyControls.h"
#include "JourneyFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr int kMediaPlay = 1070;

// Compares whole texts: a message that merely contains the text does not count, so the file name
// or path in it has to be right as well.
bool MessageShown(JourneyParticipant& user, const QString& text)
{
    return user.Texts(QStringLiteral("QMessageBox")).contains(text);
}

} // namespace

TEST_F(Journey, AMediaFileThatCannotBePlayedIsSaidAndThePanelStaysIdle)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString whole = files.filePath(QStringLiteral("whole.mp4"));
    // Used twice: its first half becomes the cut file, and at the end it shows that the panel
    // still plays a good one.
    ASSERT_TRUE(MakeTestVideo(whole, 5)) << "ffmpeg made no video";
    const QString empty = files.filePath(QStringLiteral("empty.mp4"));
    const QString sparse = files.filePath(QStringLiteral("two gigabytes.mp4"));
    const QString cut = files.filePath(QStringLiteral("no index.mp4"));
    {
        // The files are closed at the end of this block, which writes out what is buffered before
        // the program opens them.
        QFile emptyFile(empty);
        ASSERT_TRUE(emptyFile.open(QIODevice::WriteOnly));
        QFile sparseFile(sparse);
        ASSERT_TRUE(sparseFile.open(QIODevice::WriteOnly));
        // 2 << 30 is 2147483648 bytes, one more than a signed 32-bit number holds, hence the cast
        // before the shift. The file gets its length without any data being written and reads as
        // zeros.
        ASSERT_EQ(::ftruncate(sparseFile.handle(), off_t(2) << 30), 0);
        // The index (moov) comes after the pictures: the file's first part has none.
        QFile wholeFile(whole);
        ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
        const QByteArray head = wholeFile.read(wholeFile.size() / 2);
        // Guards the test itself: with the index at the front, the first half might be playable
        // and the case would no longer be the one meant.
        ASSERT_FALSE(head.contains("moov")) << "ffmpeg put the index first";
        QFile cutFile(cut);
        // Comparing the count catches a short write, for example on a full disk.
        ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly) && cutFile.write(head) == head.size());
    }

    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    // Bea lays her window out for data and video and watches Ann's camera: the test pattern's bars.
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(bea, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_synthetic")}));
    ASSERT_TRUE(WaitUntil([&] { return bea.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000)) << "Bea shows no video panel";
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("video")].toInt() != 0; }, 10000))
        << "Ann shows no camera";
    const int annId = RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("user")].toInt();
    bea.Raise(MeetingTitle());
    const QJsonArray row = RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("rect")].toArray();
    bea.ClickAt(QPoint(row[0].toInt() + row[2].toInt() / 3, row[1].toInt() + row[3].toInt() / 2));
    ASSERT_TRUE(WaitUntil([&] { return bea.VideoTile(annId).isValid(); }, 5000)) << "no tile for Ann";
    // Asks for the tile's place each time, so it holds even when the layout has moved. Bea's
    // window is raised first because the grab sees what is on top; whoever calls this must raise
    // Ann's window again before clicking there.
    const auto seesCamera = [&] {
        bea.Raise(MeetingTitle());
        const Look look = LookAt(m_display.Grab(), bea.VideoTile(annId));
        return look.yellow > 0.05 && look.cyan > 0.05 && look.magenta > 0.05;
    };
    // Seen once before any file is offered, so a loss later on can be put down to the file.
    ASSERT_TRUE(WaitUntil(seesCamera, 15000)) << "Bea does not see Ann's camera";

    const QString panel = Text("Caption_MeetingDlg_ShareMedia");
    ann.Raise(MeetingTitle());
    // The same text is the menu item here and the panel's window title in the Raise calls below.
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {panel}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CMediaDlg"), kMediaOpen).isValid(); }, 5000)) << "no media panel";
    for (const QString& file : {empty, sparse, cut}) {
        const QString name = QFileInfo(file).fileName();
        ann.Raise(panel);
        ann.Click(QStringLiteral("CMediaDlg"), kMediaOpen);
        ASSERT_TRUE(AnswerFileDialog(ann, QStringLiteral("Open"), file));
        // The message names the file without its folder, for example "no index.mp4".
        const QString said = Text("Media_alert_cannotPlay").arg(name);
        ASSERT_TRUE(WaitUntil([&] { return MessageShown(ann, said); }, 10000))
            << name.toStdString() << ": nothing said; the panel's Stop is live: " << ann.Enabled(QStringLiteral("CMediaDlg"), kMediaStop);
        Step(QStringLiteral("cannot play ") + name);
        // The second click is tried when no button has the translated text, for a box that carries
        // a plain "OK".
        ASSERT_TRUE(ann.ClickButton(Text("MRC_alert_ok")) || ann.ClickButton(QStringLiteral("OK")));
        // The message has to be gone before the panel is looked at and the next file is offered.
        ASSERT_TRUE(WaitUntil([&] { return !MessageShown(ann, said); }, 5000));
        // Play and Stop both grey and an end time of zero together mean idle: nothing of the
        // refused file was kept, not even a length.
        EXPECT_FALSE(ann.Enabled(QStringLiteral("CMediaDlg"), kMediaPlay)) << name.toStdString();
        EXPECT_FALSE(ann.Enabled(QStringLiteral("CMediaDlg"), kMediaStop)) << name.toStdString();
        EXPECT_EQ(ann.Texts(QStringLiteral("CMediaDlg"), kMediaEnd).join(QString()).trimmed(), QStringLiteral("00:00:00"));
        EXPECT_TRUE(WaitUntil(seesCamera, 5000)) << "after " << name.toStdString() << " Bea no longer sees Ann's camera";
    }
    Step(QStringLiteral("the panel idle, the camera as it was"), &bea);

    // A playable file still plays.
    ann.Raise(panel);
    ann.Click(QStringLiteral("CMediaDlg"), kMediaOpen);
    ASSERT_TRUE(AnswerFileDialog(ann, QStringLiteral("Open"), whole));
    // Stop going live is the sign of playing, the reverse of the check after each bad file. Nobody
    // clicks Play: opening the file is enough.
    EXPECT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CMediaDlg"), kMediaStop); }, 10000))
        << "the panel did not start the playable file";
    Step(QStringLiteral("a playable file plays"), &ann, panel);
}

TEST_F(Journey, ARecordingNoProgramOpensIsSaidWithWhereItIs)
{
    // A desktop with no opener of files: nothing on the path opens anything.
    QTemporaryDir nothing;
    ASSERT_TRUE(nothing.isValid());
    JourneyParticipant& ann = Participant(QStringLiteral("Ann"));
    // PATH hides the helper programs that open files, the two XDG variables hide the desktop's
    // entries for applications. All three point to one empty folder and must be set before Start,
    // which is why Ann's joining is written out here.
    ann.SetEnvironment(QStringLiteral("PATH"), nothing.path());
    ann.SetEnvironment(QStringLiteral("XDG_DATA_HOME"), nothing.path());
    ann.SetEnvironment(QStringLiteral("XDG_DATA_DIRS"), nothing.path());
    ASSERT_TRUE(ann.Start({Address(QStringLiteral("1001"), QStringLiteral("Ann"), 1)}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(MeetingTitle()) && RosterHas(ann, QStringLiteral("Ann")); }, 30000))
        << ann.Output().toStdString();
    ASSERT_TRUE(TakeChair(ann));
    // The recording starts once the roster shows Ann in the chair, not right after she asked for
    // it.
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));

    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // The folder is new, so a file found there later can only come from this recording.
    const QString target = QDir(files.path()).filePath(QStringLiteral("board.asf"));
    const QString record = Text("TBM_label_MeetingRecord");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("ULM_menu_record_start")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CRecordDlg"), kRecordOk).isValid(); }, 5000)) << "no record dialog";
    ann.Click(QStringLiteral("CRecordDlg"), kRecordBrowse);
    ASSERT_TRUE(AnswerFileDialog(ann, QStringLiteral("Save As"), target));
    ann.Raise(record);
    ann.Click(QStringLiteral("CRecordDlg"), kRecordOk);
    ASSERT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CRecordDlg"), kRecordOk).isValid(); }, 5000));
    // The dialog has closed; two seconds pass so that there is something to record before it is
    // stopped.
    WaitUntil([] { return false; }, 2000);
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("ULM_menu_record_stop")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CRecordAddrDlg"), kRecordFile).isValid(); }, 10000))
        << "no dialog naming the file";
    // Checked before Open is clicked, so the message that follows is about the missing program and
    // not about a missing file.
    ASSERT_TRUE(QFileInfo(target).isFile()) << "no recording was written";
    Step(QStringLiteral("the recording's path"), &ann, record);

    ann.Click(QStringLiteral("CRecordAddrDlg"), kRecordOpen);
    // Here the whole path is expected in the message, where the media panel gives the bare name.
    const QString said = Text("RS_label_noOpener").arg(target);
    ASSERT_TRUE(WaitUntil([&] { return MessageShown(ann, said); }, 10000))
        << "nothing said; the dialog is " << (ann.Rect(QStringLiteral("CRecordAddrDlg"), kRecordFile).isValid() ? "open" : "gone");
    Step(QStringLiteral("no program opens it"));
    ASSERT_TRUE(ann.ClickButton(Text("MRC_alert_ok")) || ann.ClickButton(QStringLiteral("OK")));
    EXPECT_TRUE(WaitUntil([&] { return !MessageShown(ann, said); }, 5000));
    // Confirming the message must leave the dialog with the path open; it goes when its own Close
    // is clicked below.
    EXPECT_TRUE(ann.Rect(QStringLiteral("CRecordAddrDlg"), kRecordFile).isValid()) << "the dialog with the path went";
    ann.Click(QStringLiteral("CRecordAddrDlg"), kRecordClose);
    EXPECT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CRecordAddrDlg"), kRecordFile).isValid(); }, 5000));
}
