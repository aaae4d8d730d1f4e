// Paths a user walks that each reach a piece of the program: a meeting whose
// features take the data tools away shows none of their tabs, nor the
// whiteboard in its document list; the chairman
// starts the video rotation from the tools menu, the menu then offers to stop
// it, and stopping turns it back; a participant's own picture takes the
// place of his own camera in his tile; a shared file's upload shows its
// progress on its row before it is complete.

#include "Journey.h"
#include "JourneyControls.h"
#include "JourneyFileDialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

constexpr int kDocumentList = 1018;

} // namespace

TEST_F(Journey, AMeetingWithoutDataToolsShowsNoneOfTheirTabs)
{
    // Meeting 1003's features switch off the whiteboard, sharing, shared
    // files, votes and questions.
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1, QStringLiteral("1003"));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return ann.HasTab(Text("CM_label_meetinginfo")); }, 10000)) << "no meeting information tab";
    for (const char* tab : {"MRC_WhiteBoard", "MRC_APP_sharedApp", "fileTransfer_tab_label", "Vote_Title", "CM_Tab_askAndAnswer"})
        EXPECT_FALSE(ann.HasTab(Text(tab))) << tab << " is still there";
    // Her presence comes after the whiteboard's documents, which come after
    // the document list: by then the list is what she will see.
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Ann")); }, 15000));
    EXPECT_FALSE(ann.Texts(QStringLiteral("CDocListDlg"), kDocumentList).contains(Text("MRC_WhiteBoard")))
        << "a whiteboard document that opens nothing: " << ann.Texts(QStringLiteral("CDocListDlg"), kDocumentList).join(u',').toStdString();
    Step(QStringLiteral("only the meeting information is left"), &ann);
}

TEST_F(Journey, TheVideoRotationStartsAndStopsFromTheToolsMenu)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));
    const int beaId = UserId(ann, QStringLiteral("Bea"));
    ASSERT_NE(beaId, 0);
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() != 0; }, 10000))
        << "Bea shows no camera";

    const QString start = Text("TbM_label_VideoCycle");
    const QString stop = Text("TbM_label_StopVideoCycle");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {start}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(start); }, 5000)) << "no rotation dialog";
    ann.Raise(start);
    Step(QStringLiteral("the rotation dialog"), &ann, start);
    ann.Click(QStringLiteral("CVidoeCycleDlg"), kCycleOk);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(start); }, 5000)) << "the rotation dialog stayed";
    EXPECT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 10000)) << "the rotation opened no camera";
    Step(QStringLiteral("the rotation shows Bea"), &ann);

    // The menu now offers to stop it.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {}));
    ASSERT_TRUE(WaitUntil([&] { return MenuItemShown(ann, stop); }, 3000)) << "the menu does not offer to stop the rotation";
    EXPECT_FALSE(MenuItemShown(ann, start));
    Step(QStringLiteral("the menu offers to stop"), &ann);
    ASSERT_TRUE(ann.ClickMenuItem(stop));
    ASSERT_TRUE(WaitUntil([&] { return !MenuItemShown(ann, stop); }, 3000));

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {}));
    EXPECT_TRUE(WaitUntil([&] { return MenuItemShown(ann, start); }, 3000)) << "the menu still offers to stop";
    Step(QStringLiteral("stopped, the menu offers to start"), &ann);
    ann.Key("Escape");
}

TEST_F(Journey, TheOwnPictureTakesThePlaceOfTheOwnCamera)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QRgb orange = qRgb(255, 128, 0);
    const QString picture = WritePlainPicture(files.path(), orange);
    ASSERT_FALSE(picture.isEmpty());

    JourneyParticipant& test = JoinByAddress(QStringLiteral("Test"), 1);
    ASSERT_TRUE(TakeChair(test));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(test, QStringLiteral("Test"))[QStringLiteral("chairman")].toBool(); }, 10000));
    test.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return test.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));

    // His own camera: a click on his own row shows the preview.
    const int testId = UserId(test, QStringLiteral("Test"));
    ASSERT_NE(testId, 0);
    test.Raise(MeetingTitle());
    ClickRosterRow(test, QStringLiteral("Test"));
    ASSERT_TRUE(WaitUntil([&] { return test.VideoTile(testId).isValid(); }, 5000)) << "no preview";
    Look look;
    ASSERT_TRUE(WaitUntil([&] {
        test.Raise(MeetingTitle());
        look = LookAt(m_display.Grab(), test.VideoTile(testId));
        return look.dark < 0.5 && look.yellow > 0.02 && look.cyan > 0.02 && look.magenta > 0.02;
    }, 5000)) << "the preview shows dark " << look.dark << ", yellow " << look.yellow;
    Step(QStringLiteral("Test sees his own camera"), &test);

    // The settings: the picture instead of the camera.
    test.Raise(MeetingTitle());
    test.Click(QStringLiteral("CTopDlg"), kSettingsButton);
    const QString settings = Text("TBM_label_setting");
    ASSERT_TRUE(WaitUntil([&] { return test.HasWindow(settings); }, 5000)) << "no settings dialog";
    test.Raise(settings);
    test.Click(QStringLiteral("CSettab1Dlg"), kPictureChoice);
    ASSERT_TRUE(WaitUntil([&] { return test.Enabled(QStringLiteral("CSettab1Dlg"), kBrowse); }, 3000)) << "Browse stays grey";
    test.Click(QStringLiteral("CSettab1Dlg"), kBrowse);
    ASSERT_TRUE(AnswerFileDialog(test, Text("UML_ChoosePicture"), picture));
    test.Raise(settings);
    ASSERT_TRUE(WaitUntil([&] { return test.Texts(QStringLiteral("CSettab1Dlg"), kPicturePath).value(0) == picture; }, 3000));
    test.Click(QStringLiteral("CSettab1Dlg"), kApply);
    test.Close(settings);

    // His tile shows the picture, and the camera paints over it no more.
    QRect tile;
    ASSERT_TRUE(WaitUntil([&] {
        test.Raise(MeetingTitle());
        tile = test.VideoTile(testId);
        return tile.isValid() && ShareOfColour(m_display.Grab(), tile, orange) > 0.5;
    }, 20000)) << "Test's own tile does not show his picture (tile " << tile.width() << "x" << tile.height() << ")";
    Step(QStringLiteral("Test's picture in his own tile"), &test);
    WaitUntil([] { return false; }, 1500);
    test.Raise(MeetingTitle());
    EXPECT_GT(ShareOfColour(m_display.Grab(), test.VideoTile(testId), orange), 0.5) << "the camera came back over the picture";
}

TEST_F(Journey, ASharedFilesUploadShowsItsProgress)
{
    // Big enough that the upload takes a while on the loopback.
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString path = files.filePath(QStringLiteral("archive.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 131) & 0xFF);
        for (int i = 0; i < 45; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(Text("fileTransfer_tab_label")));
    ann.Click(QStringLiteral("CFiletransferDlg"), kUploadButton);
    ASSERT_TRUE(AnswerFileDialog(ann, Text("FileDialog_Title_UpLoad"), path));

    // Every answer the program gives is read while the upload runs.
    const QRegularExpression percent(QStringLiteral("\\b([0-9]{1,3})%"));
    const QString complete = Text("fileTransfer_uploadcomplete").trimmed();
    QString seen;
    QString row;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        row = ann.Texts(QStringLiteral("CFiletransferDlg"), kUploadList).value(0);
        if (seen.isEmpty() && percent.match(row).hasMatch()) {
            seen = row;
            Step(QStringLiteral("the upload's progress"), &ann);
        }
        if (row.contains(complete))
            break;
    }
    EXPECT_FALSE(seen.isEmpty()) << "no percentage showed before: " << row.toStdString();
    EXPECT_TRUE(row.contains(complete)) << row.toStdString();
    Step(QStringLiteral("the upload complete"), &ann);
}
