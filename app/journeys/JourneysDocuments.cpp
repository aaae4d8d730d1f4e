// The own-name journey: Test opens the tools menu's rename item, the name
// dialog offers his current name with OK grey until he types, he types a new
// one (blanks around it, a "|" inside) and confirms; Bea's user list shows the
// trimmed new name and no longer the old one. Then he keeps his window on
// top from the tools menu, and it stays where it was.
//
// The own-picture journey: Test chooses a picture of one colour in the
// settings (the picture choice, Browse, the file dialog, Apply); Bea, watching
// Test, sees that colour in his tile, and the tile goes when Test leaves.

#include "Journey.h"
#include "JourneyControls.h"
#include "JourneyFileDialog.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

constexpr int kNameEdit = 1336;
constexpr int kOk = 1;
constexpr int kLayoutChoice = 1031;

} // namespace

TEST_F(Journey, AParticipantRenamesHimselfAndTheOthersSeeIt)
{
    JourneyParticipant& test = JoinByAddress(QStringLiteral("Test"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, QStringLiteral("Test")); }, 15000));

    test.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kToolsButton, {Text("NAME_label_EditName")}));
    const QString title = Text("NAME_label_EditName");
    ASSERT_TRUE(WaitUntil([&] { return test.HasWindow(title); }, 5000)) << "no name dialog";
    test.Raise(title);
    EXPECT_FALSE(test.Enabled(QStringLiteral("CEditNameDlg"), kOk)) << "OK before any change";
    Step(QStringLiteral("Test's name dialog"), &test, title);

    test.Click(QStringLiteral("CEditNameDlg"), kNameEdit);
    test.Key("End");
    for (int i = 0; i < 20; ++i)
        test.Key("BackSpace");
    test.Type(QStringLiteral("  Tessa | Sales  "));
    ASSERT_TRUE(WaitUntil([&] { return test.Enabled(QStringLiteral("CEditNameDlg"), kOk); }, 3000));
    Step(QStringLiteral("Test types a new name"), &test, title);
    test.Click(QStringLiteral("CEditNameDlg"), kOk);
    ASSERT_TRUE(WaitUntil([&] { return !test.HasWindow(title); }, 5000)) << "the dialog stayed open";

    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, QStringLiteral("Tessa | Sales")); }, 15000));
    EXPECT_FALSE(RosterHas(bea, QStringLiteral("Test")));
    EXPECT_TRUE(WaitUntil([&] { return RosterHas(test, QStringLiteral("Tessa | Sales")); }, 5000));
    Step(QStringLiteral("Bea's list shows the new name"), &bea);

    // The tools menu keeps his window above the others, where it stood.
    auto meetingWindow = [&] {
        for (const QJsonValue& window : test.Ask(QStringLiteral("windows"))[QStringLiteral("windows")].toArray())
            if (window[QStringLiteral("title")].toString() == MeetingTitle())
                return window.toObject();
        return QJsonObject();
    };
    const QJsonValue place = meetingWindow()[QStringLiteral("rect")];
    ASSERT_FALSE(meetingWindow()[QStringLiteral("onTop")].toBool());
    test.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(test, QStringLiteral("CTopDlg"), kToolsButton, {Text("UML_TopWindow")}));
    ASSERT_TRUE(WaitUntil([&] { return meetingWindow()[QStringLiteral("onTop")].toBool(); }, 5000)) << "the window is not kept on top";
    EXPECT_EQ(meetingWindow()[QStringLiteral("rect")], place) << "the window moved";
    // He is still in the meeting.
    EXPECT_FALSE(WaitUntil([&] { return !RosterHas(bea, QStringLiteral("Tessa | Sales")); }, 3000))
        << "keeping the window on top took Test out of the meeting";
    Step(QStringLiteral("Test's window stays on top"), &test);
}

TEST_F(Journey, AParticipantsOwnPictureShowsInTheOthersTileUntilHeLeaves)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QRgb orange = qRgb(255, 128, 0);
    const QString picture = WritePlainPicture(files.path(), orange);
    ASSERT_FALSE(picture.isEmpty());

    JourneyParticipant& test = JoinByAddress(QStringLiteral("Test"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, QStringLiteral("Test")); }, 15000));
    // Bea chairs and puts the meeting in the video layout, where tiles show.
    ASSERT_TRUE(TakeChair(bea));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Bea"))[QStringLiteral("chairman")].toBool(); }, 10000));
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(bea, QStringLiteral("CTopDlg"), kLayoutChoice, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return bea.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));

    // Test's settings: the picture instead of the camera.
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
    Step(QStringLiteral("Test chose his picture"), &test, settings);
    test.Click(QStringLiteral("CSettab1Dlg"), kApply);
    test.Close(settings);

    // Bea watches Test: a click on his row; his tile shows the picture.
    const int testId = RosterRow(bea, QStringLiteral("Test"))[QStringLiteral("user")].toInt();
    ASSERT_NE(testId, 0);
    QRect tile;
    ASSERT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        if (!(tile = bea.VideoTile(testId)).isValid()) {
            const QJsonArray row = RosterRow(bea, QStringLiteral("Test"))[QStringLiteral("rect")].toArray();
            if (row.size() == 4)
                bea.ClickAt(QPoint(row[0].toInt() + row[2].toInt() / 3, row[1].toInt() + row[3].toInt() / 2));
            return false;
        }
        return ShareOfColour(m_display.Grab(), tile, orange) > 0.5;
    }, 20000)) << "Bea's tile of Test does not show his picture (tile " << tile.width() << "x" << tile.height() << ")";
    Step(QStringLiteral("Bea sees Test's picture"), &bea);

    // Test leaves: his tile goes from Bea's panel.
    ASSERT_TRUE(Leave(test));
    EXPECT_TRUE(WaitUntil([&] { return !bea.VideoTile(testId).isValid(); }, 10000)) << "Test's tile stayed";
    Step(QStringLiteral("Test left, his tile went"), &bea);
}
