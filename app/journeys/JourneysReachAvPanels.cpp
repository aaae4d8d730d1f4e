// The video panel as its menus and bars are used: the chairman cancels the
// video rotation's dialog, gives his camera a control protocol in the
// settings, lets others steer it from his tile's menu, opens the settings from
// that menu, steers it from the camera bar that shows while the pointer is on
// the tile, adjusts the picture (a filter and the brightness, which the
// adjustment shows again when it opens next), takes the whole panel full
// screen and back with Escape, and asks another participant for his devices
// from that participant's tile. Under chairman control with manual video
// synchronisation, the chairman's tile menu sends a camera to everybody and
// his main-video button makes it the main video on the others' panels too;
// the other tile's button moves the main video there, and a second press
// ends it. The chairman's sharing page: the
// chooser cancelled and refused without a choice, a region shared through
// its frame, which he drags and sizes, the desktop button, the whole desktop
// through the sharing host with another frame rate and colour depth while the
// other participant types into her viewer, and the page full screen and back
// with Escape; a recording whose file he chose with Browse opens from the
// dialog that names it, and a document of his opens from the vote page's
// other-vote dialog. A media file shared from its panel is sought with the
// panel's slider (its handle dragged, a click on its groove) while it plays,
// and the panel's close box hides the panel. In the live meeting (1002) the
// recorded meetings' page is refreshed, and the chairman makes a participant's
// camera the live picture from its tile; her tile's bar awaits the live
// meeting, says it is live once he starts it, and says so in Chinese after
// he switches language.

#include "Journey.h"
#include "JourneyControls.h"

#include "JourneyFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kCycleCancel = 1094;
constexpr int kCameraProtocol = 1135;
constexpr int kCameraUp = 1241;
constexpr int kMonochrome = 1320;
constexpr int kBrightness = 1327;
constexpr int kBrightnessValue = 1330;
constexpr int kPanelAspect = 1071;
constexpr int kShareDesktop = 1069;
constexpr int kShareRate = 1261;
constexpr int kShareColour = 1045;
constexpr int kChooserCancel = 1061;
constexpr int kChooserProgram = 1399;
constexpr int kChooserRegion = 1169;
constexpr int kRecordPath = 1055;
constexpr int kRecordCancel = 1064;
constexpr int kSaveView = 1069;
constexpr int kOtherVote = 1075;
constexpr int kMediaSlider = 1267;
constexpr int kMediaNow = 1268;
constexpr int kTileLiveStatus = 1075;

QJsonObject MenuItem(JourneyParticipant& user, const QString& text)
{
    return user.Ask(QStringLiteral("menu ") + text);
}

// Right-clicks the tile's picture until its menu shows that item.
::testing::AssertionResult OpenTileMenu(JourneyParticipant& user, int userId, const QString& item)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        user.Raise(Journey::MeetingTitle());
        const QRect tile = user.VideoTile(userId);
        if (!tile.isValid())
            return ::testing::AssertionFailure() << "no tile for user " << userId;
        user.RightClickAt(tile.center());
        if (Journey::WaitUntil([&] { return MenuItemShown(user, item); }, 3000))
            return ::testing::AssertionSuccess();
        user.Key("Escape");
    }
    return ::testing::AssertionFailure() << "the tile's menu shows no \"" << item.toStdString() << "\"";
}

::testing::AssertionResult ChooseOnTile(JourneyParticipant& user, int userId, const QString& item)
{
    if (auto shown = OpenTileMenu(user, userId, item); !shown)
        return shown;
    if (!MenuItem(user, item)[QStringLiteral("enabled")].toBool())
        return ::testing::AssertionFailure() << "\"" << item.toStdString() << "\" is grey";
    if (!user.ClickMenuItem(item))
        return ::testing::AssertionFailure() << "no click on \"" << item.toStdString() << "\"";
    Journey::WaitUntil([&] { return !MenuItemShown(user, item); }, 3000);
    return ::testing::AssertionSuccess();
}

bool ItemChecked(JourneyParticipant& user, int userId, const QString& item)
{
    if (!OpenTileMenu(user, userId, item))
        return false;
    const bool checked = MenuItem(user, item)[QStringLiteral("checked")].toBool();
    user.Key("Escape");
    Journey::WaitUntil([&] { return !MenuItemShown(user, item); }, 3000);
    return checked;
}

QString ValueText(JourneyParticipant& user)
{
    return user.Texts(QStringLiteral("CVideoSetingDlg"), kBrightnessValue).join(QString()).trimmed();
}

} // namespace

TEST_F(Journey, TheOwnTilesMenuCameraBarAndAdjustment)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    (void)bea;
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));

    // The rotation's dialog cancelled: nothing rotates, the menu still offers to start.
    const QString rotation = Text("TbM_label_VideoCycle");
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {rotation}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(rotation); }, 5000)) << "no rotation dialog";
    ann.Raise(rotation);
    ann.Click(QStringLiteral("CVidoeCycleDlg"), kCycleCancel);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(rotation); }, 5000)) << "Cancel left the rotation dialog open";
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {}));
    EXPECT_TRUE(WaitUntil([&] { return MenuItemShown(ann, rotation); }, 3000)) << "the menu offers no start after Cancel";
    Step(QStringLiteral("cancelled, the rotation is still to start"), &ann);
    ann.Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return !MenuItemShown(ann, rotation); }, 3000));

    // Her own camera in a tile.
    const int annId = UserId(ann, QStringLiteral("Ann"));
    ASSERT_NE(annId, 0);
    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Ann"));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(annId).isValid(); }, 5000)) << "Ann has no preview";

    // The settings give her camera a control protocol.
    ann.Click(QStringLiteral("CTopDlg"), kSettingsButton);
    const QString settings = Text("TBM_label_setting");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(settings); }, 5000)) << "no settings dialog";
    ann.Raise(settings);
    const QString noProtocol = ann.Texts(QStringLiteral("CSettab1Dlg"), kCameraProtocol).join(QString());
    ann.Click(QStringLiteral("CSettab1Dlg"), kCameraProtocol);
    WaitUntil([] { return false; }, 500);
    ann.Key("Down");
    ann.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return ann.Texts(QStringLiteral("CSettab1Dlg"), kCameraProtocol).join(QString()) != noProtocol; }, 3000))
        << "the protocol stays " << noProtocol.toStdString();
    Step(QStringLiteral("Ann's camera gets a control protocol"), &ann, settings);
    ann.Click(QStringLiteral("CSettab1Dlg"), kApply);
    ann.Close(settings);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(settings); }, 5000));

    // Her tile's menu lets the others steer her camera; the item stays ticked.
    const QString allow = Text("VM_controlvideo_on");
    ASSERT_TRUE(ChooseOnTile(ann, annId, allow));
    EXPECT_TRUE(ItemChecked(ann, annId, allow)) << "letting others steer is not ticked";
    Step(QStringLiteral("Ann lets the others steer her camera"), &ann);

    // The menu's settings item opens the settings.
    ASSERT_TRUE(ChooseOnTile(ann, annId, settings));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(settings); }, 5000)) << "the tile's settings item opened nothing";
    Step(QStringLiteral("the settings from the tile"), &ann, settings);
    ann.Close(settings);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(settings); }, 5000));

    // With the pointer on the tile, its camera bar shows; its buttons steer.
    ann.Raise(MeetingTitle());
    ann.ClickAt(ann.VideoTile(annId).center());
    QRect bar;
    ASSERT_TRUE(WaitUntil([&] {
        bar = ann.Rect(QStringLiteral("CCameraBarDlg"));
        return bar.height() > 0 && bar.width() > 0;
    }, 5000)) << "no camera bar on Ann's tile";
    ann.Click(QStringLiteral("CCameraBarDlg"), kCameraUp);
    ann.ClickAt(QPoint(bar.right() - 5, bar.center().y()));
    EXPECT_TRUE(ann.Rect(QStringLiteral("CCameraBarDlg")).isValid()) << "the bar went while in use";
    Step(QStringLiteral("Ann's camera bar"), &ann, MeetingTitle());

    // The adjustment: a filter and the brightness, shown again when it reopens
    // (and after a rejoin, at the end).
    const QString adjust = Text("Video_label_Setting");
    ann.Click(QStringLiteral("CVideoToolbarDlg"), kTileConfig);
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(adjust); }, 5000)) << ann.WindowTitles().join(u',').toStdString();
    ann.Raise(adjust);
    ann.Click(QStringLiteral("CVideoSetingDlg"), kMonochrome);
    const QString before = ValueText(ann);
    const QRect slider = ann.Rect(QStringLiteral("CVideoSetingDlg"), kBrightness);
    ASSERT_TRUE(slider.isValid());
    ann.ClickAt(QPoint(slider.right() - 3, slider.center().y()));
    QString after;
    ASSERT_TRUE(WaitUntil([&] {
        after = ValueText(ann);
        return !after.isEmpty() && after != before;
    }, 3000)) << "the brightness stays " << before.toStdString();
    Step(QStringLiteral("Ann adjusts her picture"), &ann, adjust);
    ann.Click(QStringLiteral("CVideoSetingDlg"), kAdjustClose);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(adjust); }, 5000));
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CVideoToolbarDlg"), kTileConfig);
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(adjust); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return ValueText(ann) == after; }, 3000))
        << "reopened, the brightness reads " << ValueText(ann).toStdString() << " instead of " << after.toStdString();
    Step(QStringLiteral("the adjustment keeps it"), &ann, adjust);
    ann.Click(QStringLiteral("CVideoSetingDlg"), kAdjustClose);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(adjust); }, 5000));

    // The whole panel full screen, and back with Escape.
    ann.Raise(MeetingTitle());
    const QRect docked = ann.Rect(QStringLiteral("CVideoPanelDlg"));
    ann.Click(QStringLiteral("CVideoPanelDlg"), kPanelMaximize);
    ASSERT_TRUE(WaitUntil([&] {
        const QRect panel = ann.Rect(QStringLiteral("CVideoPanelDlg"));
        return panel.width() > docked.width() && panel.height() > docked.height();
    }, 5000)) << "the panel stays " << docked.width() << "x" << docked.height();
    Step(QStringLiteral("the video panel full screen"));
    ann.Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")) == docked; }, 5000))
        << "Escape left the panel at " << ann.Rect(QStringLiteral("CVideoPanelDlg")).width();
    Step(QStringLiteral("the video panel back"), &ann, MeetingTitle());

    // In a high-definition meeting the panel offers the tiles' aspect.
    if (const QRect aspect = ann.Rect(QStringLiteral("CVideoPanelDlg"), kPanelAspect); aspect.isValid()) {
        ann.ClickAt(aspect.center());
        ASSERT_TRUE(WaitUntil([&] { return MenuItemShown(ann, QStringLiteral("16:9")); }, 3000)) << "no aspect menu";
        ASSERT_TRUE(ann.ClickMenuItem(QStringLiteral("16:9")));
        ann.ClickAt(aspect.center());
        ASSERT_TRUE(WaitUntil([&] { return MenuItemShown(ann, QStringLiteral("16:9")); }, 3000));
        EXPECT_TRUE(MenuItem(ann, QStringLiteral("16:9"))[QStringLiteral("checked")].toBool()) << "16:9 is not ticked";
        Step(QStringLiteral("the tiles in 16:9"), &ann);
        ASSERT_TRUE(ann.ClickMenuItem(QStringLiteral("4:3")));
    } else {
        std::printf("no aspect button: not a high-definition meeting\n");
    }

    // Her tile alone full screen, back with Escape (a detached tile is a window of its own).
    const QRect tile = ann.Rect(QStringLiteral("CVideoDlg"));
    ann.Click(QStringLiteral("CVideoToolbarDlg"), kTileFullScreen);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoDlg")).width() > tile.width(); }, 5000))
        << "the tile stays in the panel";
    Step(QStringLiteral("Ann's tile full screen"));
    ann.Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoDlg")) == tile; }, 5000))
        << "Escape leaves the tile " << ann.Rect(QStringLiteral("CVideoDlg")).width() << " wide";
    Step(QStringLiteral("Ann's tile back from full screen"), &ann, MeetingTitle());

    // Bea's tile: the chairman asks for her devices from its menu.
    const int beaId = UserId(ann, QStringLiteral("Bea"));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() != 0; }, 10000));
    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Bea"));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 5000)) << "no tile for Bea";
    ASSERT_TRUE(ChooseOnTile(ann, beaId, settings));
    EXPECT_TRUE(WaitUntil([&] { return ann.HasWindow(settings); }, 10000)) << "Bea's devices never showed";
    Step(QStringLiteral("Bea's devices"), &ann, settings);
    ann.Close(settings);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(settings); }, 5000));

    // Back in the meeting another day, the adjustment opens as she left it.
    ASSERT_TRUE(Leave(ann));
    ASSERT_TRUE(ann.Start({Address(QStringLiteral("1001"), QStringLiteral("Ann"), 1)}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(MeetingTitle()) && RosterHas(ann, QStringLiteral("Ann")); }, 30000))
        << ann.Output().toStdString();
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));
    const int again = UserId(ann, QStringLiteral("Ann"));
    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Ann"));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(again).isValid(); }, 5000)) << "Ann has no preview";
    ann.Click(QStringLiteral("CVideoToolbarDlg"), kTileConfig);
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(adjust); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return ValueText(ann) == after; }, 3000))
        << "rejoined, the brightness reads " << ValueText(ann).toStdString() << " instead of " << after.toStdString();
    Step(QStringLiteral("the adjustment as she left it"), &ann, adjust);
}

TEST_F(Journey, TheChairmanSynchronisesCamerasAndTheMainVideoFromTheTiles)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_MeetMode"), Text("TBM_label_speakerMode")}));
    ASSERT_TRUE(WaitUntil([&] { return !bea.Enabled(QStringLiteral("CTopDlg"), kLayoutButton); }, 10000));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return bea.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 10000));
    // Synchronisation starts from nothing: the camera open before it closes.
    const int annId = UserId(ann, QStringLiteral("Ann"));
    const int beaId = UserId(ann, QStringLiteral("Bea"));
    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Ann"));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(annId).isValid(); }, 5000)) << "Ann has no preview";
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_SyncMode"), Text("TBM_label_manualSyncVideo")}));
    EXPECT_TRUE(WaitUntil([&] { return !ann.VideoTile(annId).isValid(); }, 5000)) << "Ann's camera stayed open";
    Step(QStringLiteral("manual video synchronisation"), &ann);

    // Both cameras in Ann's panel, each sent to everybody from its menu.
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() != 0; }, 10000));
    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Ann"));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(annId).isValid(); }, 5000)) << "Ann has no preview";
    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Bea"));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 5000)) << "no tile for Bea";
    const QString sync = Text("ULM_menu_syncVideo");
    ASSERT_TRUE(ChooseOnTile(ann, beaId, sync));
    EXPECT_TRUE(WaitUntil([&] { return bea.VideoTile(beaId).isValid(); }, 10000)) << "Bea's panel does not show her camera";
    EXPECT_TRUE(ItemChecked(ann, beaId, sync)) << "Bea's camera is not ticked as sent to all";
    ASSERT_TRUE(ChooseOnTile(ann, annId, sync));
    ASSERT_TRUE(WaitUntil([&] { return bea.VideoTile(annId).isValid(); }, 10000)) << "Bea's panel does not show Ann's camera";
    Step(QStringLiteral("Bea's panel shows both cameras"), &bea, MeetingTitle());

    // Ann's main-video button on one tile: the large one on both sides.
    ann.Raise(MeetingTitle());
    const QRect button = ann.Rect(QStringLiteral("CVideoToolbarDlg"), kTileMainVideo);
    ASSERT_TRUE(button.isValid());
    const QRect annTile = ann.VideoTile(annId);
    // The first bar the query finds is above one of the two pictures.
    const QRect annWhole(annTile.left(), annTile.top() - 30, annTile.width(), annTile.height() + 30);
    const int mainId = annWhole.contains(button.center()) ? annId : beaId;
    const int otherId = mainId == annId ? beaId : annId;
    ann.ClickAt(button.center());
    auto larger = [&](JourneyParticipant& user) {
        const QRect main = user.VideoTile(mainId);
        const QRect other = user.VideoTile(otherId);
        return main.isValid() && other.isValid() && main.width() > other.width();
    };
    EXPECT_TRUE(WaitUntil([&] { return larger(ann); }, 5000)) << "Ann's panel has no main video";
    EXPECT_TRUE(WaitUntil([&] { return larger(bea); }, 10000))
        << "Bea's panel: " << bea.VideoTile(mainId).width() << " against " << bea.VideoTile(otherId).width();
    Step(QStringLiteral("the main video on Bea's panel"), &bea, MeetingTitle());

    // The other tile's button moves the main video to it; its bar sits at the
    // same place over its picture as the first tile's does.
    ann.Raise(MeetingTitle());
    const QRect firstTile = ann.VideoTile(mainId);
    const QRect firstButton = ann.Rect(QStringLiteral("CVideoToolbarDlg"), kTileMainVideo);
    const QPoint offset(firstTile.right() - firstButton.center().x(), firstTile.top() - firstButton.center().y());
    const auto mainButtonOf = [&](int userId) {
        const QRect tile = ann.VideoTile(userId);
        return QPoint(tile.right() - offset.x(), tile.top() - offset.y());
    };
    ann.ClickAt(mainButtonOf(otherId));
    auto largerOf = [&](JourneyParticipant& user, int large, int small) {
        const QRect main = user.VideoTile(large);
        const QRect other = user.VideoTile(small);
        return main.isValid() && other.isValid() && main.width() > other.width();
    };
    EXPECT_TRUE(WaitUntil([&] { return largerOf(ann, otherId, mainId); }, 5000)) << "the main video stayed where it was";
    EXPECT_TRUE(WaitUntil([&] { return largerOf(bea, otherId, mainId); }, 10000)) << "Bea's main video stayed where it was";
    Step(QStringLiteral("the main video moved on Bea's panel"), &bea, MeetingTitle());

    // A second press ends the main video.
    ann.Raise(MeetingTitle());
    ann.ClickAt(mainButtonOf(otherId));
    EXPECT_TRUE(WaitUntil([&] {
        const QRect main = ann.VideoTile(mainId);
        const QRect other = ann.VideoTile(otherId);
        return main.isValid() && other.isValid() && main.width() == other.width();
    }, 5000)) << "Ann's panel keeps a main video";
    Step(QStringLiteral("the main video ended"), &ann, MeetingTitle());
}

namespace {

QString ShareCaption(JourneyParticipant& user)
{
    return user.Texts(QStringLiteral("CAppShareAreaDlg"), kShareButton).join(QString()).trimmed();
}

bool ChooserOpen(JourneyParticipant& user)
{
    return user.Rect(QStringLiteral("CAppshareDlg"), kChooserList).isValid();
}

QString ControlText(JourneyParticipant& user, const char* panel, int control)
{
    return user.Texts(QString::fromLatin1(panel), control).join(QString()).trimmed();
}

} // namespace

TEST_F(Journey, TheSharingPagesRegionDesktopAndFullScreenAndARecordingOpened)
{
    // The desktop's opener, as the program finds it on the path: it notes what it was asked to open.
    QTemporaryDir opener;
    ASSERT_TRUE(opener.isValid());
    const QString opened = opener.filePath(QStringLiteral("opened.txt"));
    {
        QFile script(opener.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(opened).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    JourneyParticipant& ann = Participant(QStringLiteral("Ann"));
    ann.SetEnvironment(QStringLiteral("PATH"), opener.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    ASSERT_TRUE(ann.Start({Address(QStringLiteral("1001"), QStringLiteral("Ann"), 1)}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(MeetingTitle()) && RosterHas(ann, QStringLiteral("Ann")); }, 30000))
        << ann.Output().toStdString();
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));

    const QString sharingTab = Text("MRC_APP_sharedApp");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(sharingTab)) << "no sharing tab";
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CAppShareAreaDlg"), kShareButton); }, 10000));
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(bea.ClickTab(sharingTab));

    // The chooser cancelled: the page is idle again.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareButton);
    ASSERT_TRUE(WaitUntil([&] { return ChooserOpen(ann); }, 5000)) << "no chooser";
    ann.Click(QStringLiteral("CAppshareDlg"), kChooserCancel);
    ASSERT_TRUE(WaitUntil([&] { return !ChooserOpen(ann); }, 5000)) << "Cancel left the chooser open";
    EXPECT_TRUE(WaitUntil([&] { return ShareCaption(ann) == sharingTab.trimmed(); }, 5000)) << ShareCaption(ann).toStdString();

    // OK without a program: the chooser says so and stays.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareButton);
    ASSERT_TRUE(WaitUntil([&] { return ChooserOpen(ann); }, 5000));
    ann.Click(QStringLiteral("CAppshareDlg"), kChooserOk);
    QRect message;
    ASSERT_TRUE(WaitUntil([&] {
        message = ann.Rect(QStringLiteral("QMessageBox"));
        return message.isValid();
    }, 5000)) << "no message";
    Step(QStringLiteral("the chooser wants a program"));
    // The keyboard goes where the pointer is: onto the message's text, then Enter.
    ann.ClickAt(QPoint(message.center().x(), message.top() + 12));
    ann.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("QMessageBox")).isValid(); }, 5000)) << "the message stays";
    ann.Raise(sharingTab);
    ASSERT_TRUE(ChooserOpen(ann)) << "the chooser closed without a choice";

    // A region: the frame shows; its top band drags it, its corner sizes it.
    // A radio button takes clicks on its mark and text only: the left end of its box.
    const auto radio = [&](int id) {
        const QRect box = ann.Rect(QStringLiteral("CAppshareDlg"), id);
        ann.ClickAt(QPoint(box.left() + 6, box.center().y()));
    };
    radio(kChooserRegion);
    radio(kChooserProgram);
    radio(kChooserRegion);
    EXPECT_FALSE(ann.Enabled(QStringLiteral("CAppshareDlg"), kChooserList)) << "the list stays live for a region";
    ann.Click(QStringLiteral("CAppshareDlg"), kChooserOk);
    QRect frame;
    ASSERT_TRUE(WaitUntil([&] {
        frame = ann.Rect(QStringLiteral("CCapDlg"));
        return frame.isValid();
    }, 5000)) << "no region frame";
    EXPECT_EQ(ShareCaption(ann), Text("MRC_APP_stop").trimmed());
    Step(QStringLiteral("the region frame"));
    ann.DragFrom(QPoint(frame.center().x(), frame.top() + 10), QPoint(frame.center().x() - 80, frame.top() + 70));
    QRect moved;
    ASSERT_TRUE(WaitUntil([&] {
        moved = ann.Rect(QStringLiteral("CCapDlg"));
        return moved.isValid() && moved.topLeft() != frame.topLeft();
    }, 5000)) << "the frame stays at " << frame.left() << "," << frame.top();
    EXPECT_EQ(moved.size(), frame.size());
    ann.DragFrom(moved.bottomRight() - QPoint(2, 2), moved.bottomRight() + QPoint(60, 40));
    EXPECT_TRUE(WaitUntil([&] {
        const QRect sized = ann.Rect(QStringLiteral("CCapDlg"));
        return sized.isValid() && sized.width() > moved.width() && sized.height() > moved.height();
    }, 5000)) << "the corner does not size the frame";
    Step(QStringLiteral("the region frame dragged and sized"));
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareButton);
    EXPECT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CCapDlg")).isValid(); }, 5000)) << "the frame outlives the share";
    EXPECT_TRUE(WaitUntil([&] { return ShareCaption(ann) == sharingTab.trimmed(); }, 10000));

    // The desktop button shares the screen at once.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CAppShareAreaDlg"), kShareDesktop); }, 10000));
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareDesktop);
    ASSERT_TRUE(WaitUntil([&] { return ShareCaption(ann) == Text("MRC_APP_stop").trimmed(); }, 5000)) << ShareCaption(ann).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return bea.Rect(QStringLiteral("CViewDlg")).isValid(); }, 10000));
    Step(QStringLiteral("Ann's desktop on Bea's page"), &bea);
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareButton);
    ASSERT_TRUE(WaitUntil([&] { return ShareCaption(ann) == sharingTab.trimmed(); }, 10000));

    // The desktop through the sharing host: frame rate and colour depth change while it runs.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CAppShareAreaDlg"), kShareButton); }, 10000));
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareButton);
    ASSERT_TRUE(WaitUntil([&] { return ChooserOpen(ann); }, 5000));
    const QRect list = ann.Rect(QStringLiteral("CAppshareDlg"), kChooserList);
    ann.ClickAt(QPoint(list.center().x(), list.top() + 40));
    ann.Key("Home");
    ann.Key("Tab");
    ann.Key("Down");
    Step(QStringLiteral("the desktop through the host"), &ann, sharingTab);
    ann.Click(QStringLiteral("CAppshareDlg"), kChooserOk);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CAppShareAreaDlg"), kShareRate).isValid(); }, 5000))
        << "no frame rate for a share through the host";
    ann.Raise(MeetingTitle());
    const QString rate = ControlText(ann, "CAppShareAreaDlg", kShareRate);
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareRate);
    WaitUntil([] { return false; }, 500);
    ann.Key("Up");
    ann.Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return ControlText(ann, "CAppShareAreaDlg", kShareRate) != rate; }, 3000)) << rate.toStdString();
    const QString colour = ControlText(ann, "CAppShareAreaDlg", kShareColour);
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareColour);
    WaitUntil([] { return false; }, 500);
    ann.Key("Down");
    ann.Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return ControlText(ann, "CAppShareAreaDlg", kShareColour) != colour; }, 3000)) << colour.toStdString();
    Step(QStringLiteral("another frame rate and colour depth"), &ann);
    // Bea types into her viewer of Ann's desktop; without control nothing of it reaches Ann's screen.
    bea.Raise(MeetingTitle());
    const QRect view = bea.Rect(QStringLiteral("CViewDlg"));
    EXPECT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        return view.isValid() && LookAt(m_display.Grab(), view).dark < 0.9;
    }, 10000)) << "Bea's viewer shows nothing of Ann's desktop";
    if (view.isValid()) {
        bea.ClickAt(view.center());
        bea.Type(QStringLiteral("x"));
        bea.Key("Escape");
    }
    Step(QStringLiteral("Bea types into her viewer of Ann's desktop"), &bea, MeetingTitle());
    EXPECT_TRUE(bea.Running());
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareButton);
    ASSERT_TRUE(WaitUntil([&] { return ShareCaption(ann) == sharingTab.trimmed(); }, 10000));

    // The page full screen, back with Escape.
    ann.Raise(MeetingTitle());
    const QRect docked = ann.Rect(QStringLiteral("CAppShareAreaDlg"));
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareMaximize);
    // It leaves the meeting window for a window of its own; filling the
    // screen is the window manager's, and the journeys' display has none.
    ASSERT_TRUE(WaitUntil([&] {
        const QRect page = ann.Rect(QStringLiteral("CAppShareAreaDlg"));
        return page.isValid() && page.topLeft() != docked.topLeft();
    }, 5000)) << "the sharing page stays in the window";
    Step(QStringLiteral("the sharing page full screen"));
    ann.Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CAppShareAreaDlg")) == docked; }, 5000))
        << "Escape leaves the page " << ann.Rect(QStringLiteral("CAppShareAreaDlg")).width() << " wide";
    Step(QStringLiteral("the sharing page back"), &ann, MeetingTitle());

    // A recording: Browse chooses its file; cancelled once, then made, then opened.
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString target = QDir(files.path()).filePath(QStringLiteral("board.asf"));
    const QString record = Text("TBM_label_MeetingRecord");
    for (const bool keep : {false, true}) {
        ann.Raise(MeetingTitle());
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("ULM_menu_record_start")}));
        ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CRecordDlg"), kRecordOk).isValid(); }, 5000))
            << "no record dialog";
        ann.Click(QStringLiteral("CRecordDlg"), kRecordBrowse);
        ASSERT_TRUE(AnswerFileDialog(ann, QStringLiteral("Save As"), target));
        ann.Raise(record);
        ASSERT_TRUE(WaitUntil([&] { return ControlText(ann, "CRecordDlg", kRecordPath) == target; }, 3000))
            << ControlText(ann, "CRecordDlg", kRecordPath).toStdString();
        Step(QStringLiteral("the recording's file chosen"), &ann, record);
        ann.Click(QStringLiteral("CRecordDlg"), keep ? kRecordOk : kRecordCancel);
        ASSERT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CRecordDlg"), kRecordOk).isValid(); }, 5000));
    }
    WaitUntil([] { return false; }, 2000);
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("ULM_menu_record_stop")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CRecordAddrDlg"), kRecordFile).isValid(); }, 10000))
        << "no dialog naming the file";
    EXPECT_EQ(ControlText(ann, "CRecordAddrDlg", kRecordFile), target);
    ann.Click(QStringLiteral("CRecordAddrDlg"), kRecordOpen);
    EXPECT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CRecordAddrDlg"), kRecordFile).isValid(); }, 5000));
    const auto openedFiles = [&] {
        QFile file(opened);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };
    EXPECT_TRUE(WaitUntil([&] { return openedFiles().contains(QStringLiteral("file://") + target); }, 10000))
        << "the recording was never opened: " << openedFiles().join(u',').toStdString();

    // The vote page's other vote: a document on this machine opens from its Save View button.
    const QString notes = QDir(files.path()).filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Our own answer\n");
    }
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(Text("Vote_Title"))) << "no vote tab";
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kOtherVote); }, 10000)) << "no other vote for the chairman";
    ann.Click(QStringLiteral("CVoteDlg"), kOtherVote);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CRecordAddrDlg"), kRecordFile).isValid(); }, 5000)) << "no other-vote dialog";
    ann.Click(QStringLiteral("CRecordAddrDlg"), kRecordFile);
    ann.Type(notes);
    ann.Click(QStringLiteral("CRecordAddrDlg"), kSaveView);
    EXPECT_TRUE(WaitUntil([&] { return openedFiles().contains(QStringLiteral("file://") + notes); }, 10000))
        << "the document was never opened: " << openedFiles().join(u',').toStdString();
    Step(QStringLiteral("the other vote's document opened"), &ann);
    ann.Click(QStringLiteral("CRecordAddrDlg"), kRecordClose);
    EXPECT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CRecordAddrDlg"), kRecordFile).isValid(); }, 5000));
}

TEST_F(Journey, AMediaFileIsSoughtWhileItPlaysAndItsPanelClosed)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString video = files.filePath(QStringLiteral("long.mp4"));
    ASSERT_TRUE(MakeTestVideo(video, 30)) << "ffmpeg made no video";
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));
    const QString panel = Text("Caption_MeetingDlg_ShareMedia");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {panel}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CMediaDlg"), kMediaOpen).isValid(); }, 5000)) << "no media panel";
    ann.Click(QStringLiteral("CMediaDlg"), kMediaOpen);
    ASSERT_TRUE(AnswerFileDialog(ann, QStringLiteral("Open"), video));
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CMediaDlg"), kMediaStop); }, 10000))
        << "the panel did not start the file";

    // The slider while it plays: its handle dragged to the middle of the 30
    // seconds, then a click on the groove to the handle's right (a page
    // further); the position follows each, and the file plays on.
    ann.Raise(panel);
    const QRect slider = ann.Rect(QStringLiteral("CMediaDlg"), kMediaSlider);
    ASSERT_TRUE(slider.isValid());
    EXPECT_EQ(ann.Texts(QStringLiteral("CMediaDlg"), kMediaEnd).join(QString()).trimmed(), QStringLiteral("00:00:30"));
    const auto position = [&] { return ann.Texts(QStringLiteral("CMediaDlg"), kMediaNow).join(QString()).trimmed(); };
    ann.DragFrom(QPoint(slider.left() + 5, slider.center().y()), QPoint(slider.center().x(), slider.center().y()));
    EXPECT_TRUE(WaitUntil([&] { return position() >= QStringLiteral("00:00:12"); }, 5000))
        << "the drag left the file at " << position().toStdString();
    ann.ClickAt(QPoint(slider.right() - 4, slider.center().y()));
    EXPECT_TRUE(WaitUntil([&] { return position() >= QStringLiteral("00:00:22"); }, 5000))
        << "the click left the file at " << position().toStdString();
    EXPECT_TRUE(ann.Enabled(QStringLiteral("CMediaDlg"), kMediaStop)) << "seeking stopped the file";
    Step(QStringLiteral("Ann seeks in the file"), &ann, panel);

    // The close box hides the panel; the file keeps playing for the others.
    ASSERT_TRUE(ann.Close(panel));
    EXPECT_TRUE(WaitUntil([&] { return !ann.HasWindow(panel); }, 5000)) << "the close box left the panel";
    EXPECT_TRUE(ann.Running());
    Step(QStringLiteral("the panel hidden"), &ann, MeetingTitle());
}

TEST_F(Journey, ACameraMadeLiveFromItsTileFollowsTheLiveMeetingAndTheLanguage)
{
    JourneyParticipant& ann = JoinLive(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinLive(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));

    // The recorded meetings' Refresh asks for the list again and comes back with it.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(Text("VOD_Tab_Title"))) << "no recorded-meeting tab";
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVodDlg"), kVodRefresh); }, 10000));
    ann.Click(QStringLiteral("CVodDlg"), kVodRefresh);
    EXPECT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVodDlg"), kVodRefresh); }, 10000)) << "the list never came";

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton,
                               {Text("Top_Menu_MeetMode"), Text("TBM_label_speakerMode")}));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLayoutButton, {Text("TBM_label_modeName_video")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CVideoPanelDlg")).isValid(); }, 5000));

    // Bea's camera made the live picture from her tile's menu.
    const int beaId = UserId(ann, QStringLiteral("Bea"));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Bea"))[QStringLiteral("video")].toInt() != 0; }, 10000));
    ann.Raise(MeetingTitle());
    ClickRosterRow(ann, QStringLiteral("Bea"));
    ASSERT_TRUE(WaitUntil([&] { return ann.VideoTile(beaId).isValid(); }, 5000)) << "no tile for Bea";
    const QString live = Text("ULM_menu_LiveVideo");
    ASSERT_TRUE(ChooseOnTile(ann, beaId, live));
    auto barSays = [&] { return ann.Texts(QStringLiteral("CVideoToolbarDlg"), kTileLiveStatus).join(QString()).trimmed(); };
    EXPECT_TRUE(WaitUntil([&] { return barSays() == Text("ULM_menu_WaiteLive"); }, 5000)) << barSays().toStdString();
    EXPECT_TRUE(ItemChecked(ann, beaId, live)) << "Bea's camera is not ticked as the live picture";
    Step(QStringLiteral("Bea's camera awaits the live meeting"), &ann, MeetingTitle());

    // The live meeting starts: her bar says so, in English and then in Chinese.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CTopDlg"), kLiveButton); }, 10000));
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLiveButton, {Text("ULM_menu_StartLive")}));
    EXPECT_TRUE(WaitUntil([&] { return barSays() == Text("ULM_menu_Living"); }, 10000)) << barSays().toStdString();
    Step(QStringLiteral("Bea's camera live"), &ann, MeetingTitle());
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kLanguageButton, {QStringLiteral("简体中文")}));
    EXPECT_TRUE(WaitUntil([&] { return barSays() == Text("ULM_menu_Living", QStringLiteral("zh_CN")); }, 10000))
        << barSays().toStdString();
    Step(QStringLiteral("Bea's camera live, in Chinese"), &ann, Text("Caption_MeetingDlg_Caption", QStringLiteral("zh_CN")));
}
