// The panel, its windows, toolbars and camera bars offscreen, driven through
// the panel's own operations, with a media client that records its calls.
#include "CCameraBarDlg.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "CVideoToolbarDlg.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "TestMeetingCore.h"
#include "VideoPanelTestSupport.h"
#include "VideoTileLayout.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Builds a video panel inside a plain host widget and drives it as a user or the meeting window
// would: videos are added, toolbar buttons clicked, keys sent, menus opened. Results are read back
// from three places: the geometry and state of the panel and its windows, the signals gathered by
// the listener, and the calls recorded by the test media client. Participants, language texts and
// that client are shared across tests, so the fixture sets them up again each time. Removed
// windows die through deferred deletion, so a test that checks their end has to flush it
// explicitly.
constexpr int kLocal = 10;

// Callers dereference the result at once, so the id must be one that was handed to
// ResetParticipants.
CParticipant* VideoMeetingUser(int id)
{
    return CParticipantManager::GetInstance()->FindUser(static_cast<uint32_t>(id));
}

// Records what the panel's signals carry, and removes a window when asked
// to close it, inside the emitting call, as the meeting window does.
class PanelListener : public CSignalReceiver
{
public:
    // The reference is kept for OnCloseVideo, so the panel has to outlive the listener; TearDown
    // destroys the listener first for that reason.
    explicit PanelListener(CVideoPanelDlg& panel) : m_panel(panel)
    {
        panel.m_sigRestored.Connect(this, &PanelListener::OnRestored);
        panel.m_sigLiveChange.Connect(this, &PanelListener::OnLiveChange);
        panel.m_sigCloseVideo.Connect(this, &PanelListener::OnCloseVideo);
        panel.m_sigVideoSettings.Connect(this, &PanelListener::OnVideoSettings);
        panel.m_sigLocalSettings.Connect(this, &PanelListener::OnLocalSettings);
        panel.m_sigRemoteSettings.Connect(this, &PanelListener::OnRemoteSettings);
    }
    void OnRestored() { ++restored; }
    // The flag is stored as 1 or 0 so that a record fits one int array: switching user 20, index 0
    // on gives {1, 20, 0}.
    void OnLiveChange(bool on, int user, int index) { live.push_back({on ? 1 : 0, user, index}); }
    void OnCloseVideo(int user, int index)
    {
        // The pair is noted before the window is taken out, so a test can tell a refused close
        // (nothing recorded) from one that reached the listener.
        closed.push_back({user, index});
        m_panel.RemoveVideo(user, index);
    }
    void OnVideoSettings() { ++videoSettings; }
    void OnLocalSettings() { ++localSettings; }
    void OnRemoteSettings(uint32_t user) { remoteSettings.push_back(user); }

    int restored = 0;
    int videoSettings = 0;
    int localSettings = 0;
    std::vector<uint32_t> remoteSettings;
    std::vector<std::array<int, 3>> live;
    std::vector<std::pair<int, int>> closed;

private:
    CVideoPanelDlg& m_panel;
};

class VideoPanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePanelTestApplication();
        // The texts are global and one test switches them to Chinese. Loading English here, before
        // the panel is built, keeps label checks such as "Me" independent of the order in which
        // tests run.
        LoadTestLanguage("en_US");
        // The local user starts without the chairman's role. Tests about the chairman call this
        // again with true before they add any video.
        ResetParticipants(kLocal, false, {20, 30, 40});
        // The recording client outlives a single test, so calls left from the one before would
        // spoil the counts.
        TestClient().Clear();
        m_host = std::make_unique<QWidget>();
        m_host->resize(700, 520);
        m_panel = new CVideoPanelDlg(m_core);
        m_panel->Create(m_host.get());
        m_panel->setGeometry(0, 0, 640, 480);
        m_host->show();
        // Connected last, since the constructor needs an existing panel.
        m_listener = std::make_unique<PanelListener>(*m_panel);
    }
    void TearDown() override
    {
        // The order matters: the listener refers to the panel, the host deletes the panel with its
        // child windows, and the participants go last, after no window is left that could look
        // them up.
        m_listener.reset();
        m_host.reset();
        // No event loop runs between tests, and deferred deletions are not handled by ordinary
        // event processing outside one. Asking for this event type by name destroys the pending
        // windows now instead of during a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CParticipantManager::DestroyInstance();
    }
    // Looks the window up afresh by user and index, so it still finds the right one after a main
    // video swap has changed the positions.
    CVideoDlg* Window(int user, int index = 0) { return m_panel->FindVideo(user, index); }
    QAbstractButton* ToolbarButton(CVideoDlg* window, int id)
    {
        return window->Toolbar().GetControl<QAbstractButton>(id);
    }
    // Lists the user ids by position in the panel, not by the order of adding, which makes swaps
    // visible: 10, 20, 30, 40 reads 30, 20, 10, 40 once 30 has become the main video.
    std::vector<int> Users()
    {
        std::vector<int> users;
        for (int i = 0; i < m_panel->GetVideoCount(); ++i) {
            int user = 0, index = 0;
            m_panel->GetVideoAt(i)->GetVideo(&user, &index);
            users.push_back(user);
        }
        return users;
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        const CEva& table = m_panel->LayoutTable();
        for (int r = 0; r < table.GetRowCount(); ++r) {
            std::string row;
            for (int c = 0; c < table.GetCellCount(r); ++c)
                row += table.GetCell(r, c) + ",";
            rows.push_back(row);
        }
        return rows;
    }

    TestMeetingCore m_core;
    std::unique_ptr<QWidget> m_host;
    CVideoPanelDlg* m_panel = nullptr; // owned by m_host
    std::unique_ptr<PanelListener> m_listener;
};

TEST_F(VideoPanelTest, EmptyPanelShowsTheHint)
{
    QWidget* info = m_panel->GetDlgItem(CVideoPanelDlg::IDC_INFO);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(dsGetDrawItemValue(info, QStringLiteral("general.text")), g_TOOLTIP_video_panel);
    // 240 is half of the panel's height of 480.
    EXPECT_EQ(info->y(), 240);
    EXPECT_EQ(m_panel->GetVideoCount(), 0);
    // Asking for a position in an empty panel gives null, so callers can probe an index without
    // checking the count first.
    EXPECT_EQ(m_panel->GetVideoAt(0), nullptr);
}

TEST_F(VideoPanelTest, ThreeWindowsTileByTheGrid)
{
    std::vector<IMediaWindow*> renders;
    for (int user : {kLocal, 20, 30})
        renders.push_back(m_panel->AddVideo(user, 0));
    for (IMediaWindow* render : renders)
        EXPECT_NE(render, nullptr);
    // Two videos must not share a render target, or both streams would be drawn into the same
    // window.
    EXPECT_NE(renders[0], renders[1]);
    EXPECT_EQ(Users(), (std::vector<int>{kLocal, 20, 30}));
    EXPECT_FALSE(m_panel->GetDlgItem(CVideoPanelDlg::IDC_INFO)->isVisible());
    // With three windows the valid positions are 0 to 2; one past the end and a negative one both
    // give null.
    EXPECT_EQ(m_panel->GetVideoAt(3), nullptr);
    EXPECT_EQ(m_panel->GetVideoAt(-1), nullptr);

    // The expected grid is computed for three windows at 4:3 in the space the 640 x 480 panel
    // leaves for tiles: 8 columns less makes 632, 31 rows less makes 449. A change of the panel's
    // margins or title height has to be followed here.
    const VideoGrid grid = ComputeVideoGrid(632, 449, 3, 4, 3);
    // A grid without rows would hold no tiles, and the size checks below would then compare
    // against nothing useful.
    ASSERT_GT(grid.rows, 0u);
    const std::vector<std::string> expected = VideoGridLayoutRows(grid);
    // Compares the number of rows, not their text; the tile sizes are checked window by window
    // below.
    ASSERT_EQ(m_panel->LayoutTable().GetRowCount(), static_cast<int>(expected.size()));
    // Each window sits in its cell, the tile size of the grid.
    for (int j = 0; j < 3; ++j) {
        CVideoDlg* window = m_panel->GetVideoAt(j);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->width(), static_cast<int>(grid.width)) << j;
        EXPECT_EQ(window->height(), static_cast<int>(grid.height)) << j;
    }
    // The own window is local: its toolbar has the settings button.
    EXPECT_TRUE(ToolbarButton(Window(kLocal), CVideoToolbarDlg::IDC_CONFIG)->isVisible());
    EXPECT_FALSE(ToolbarButton(Window(20), CVideoToolbarDlg::IDC_CONFIG)->isVisible());
    EXPECT_EQ(Window(20)->Toolbar().UserNameText(), QStringLiteral("User20"));
}

TEST_F(VideoPanelTest, MainVideoSwapAndReturn)
{
    for (int user : {kLocal, 20, 30, 40})
        m_panel->AddVideo(user, 0);
    ToolbarButton(Window(30), CVideoToolbarDlg::IDC_MAIN_VIDEO)->click();
    EXPECT_TRUE(m_panel->IsMainVideoMode());
    // The new main window trades places with the one in front and the rest stay put: in 10, 20,
    // 30, 40 the windows of 30 and 10 change over, giving 30, 20, 10, 40.
    EXPECT_EQ(Users(), (std::vector<int>{30, 20, kLocal, 40}));
    // The main tile is a 4:3 area with 20 rows added: 474 * 3 / 4 is 355.5, plus 20 gives 375.
    EXPECT_EQ(Window(30)->geometry(), QRect(2, 26, 474, 375));
    // The small tile starts where the main one ends, 2 + 474 = 476, and is a third as wide, 158.
    // Together they span the 632 columns from 2 to 634.
    EXPECT_EQ(Window(20)->geometry(), QRect(476, 26, 158, 139));

    // Another window becomes main: the first one leaves its main state.
    ToolbarButton(Window(40), CVideoToolbarDlg::IDC_MAIN_VIDEO)->click();
    EXPECT_FALSE(Window(30)->IsMainVideo());
    EXPECT_TRUE(Window(40)->IsMainVideo());
    EXPECT_EQ(m_panel->MainUserID(), 40);
    // The swap works on the current order, not the original one: 40 trades with 30 at the front,
    // so 10 stays in third place.
    EXPECT_EQ(Users(), (std::vector<int>{40, 20, kLocal, 30}));

    // The same window again: back to the grid, order kept.
    ToolbarButton(Window(40), CVideoToolbarDlg::IDC_MAIN_VIDEO)->click();
    EXPECT_FALSE(m_panel->IsMainVideoMode());
    EXPECT_EQ(Users(), (std::vector<int>{40, 20, kLocal, 30}));
    // Back in the grid the tile has 274 columns instead of the 474 of a main video; two of them
    // side by side take 548 of the 632 available.
    EXPECT_EQ(Window(40)->width(), 274);
    // Nothing went on the bus outside synchronised mode.
    EXPECT_TRUE(TestClient().CallsOf("Call").empty());
}

TEST_F(VideoPanelTest, RemovingTheMainWindowEndsMainVideo)
{
    for (int user : {kLocal, 20, 30})
        m_panel->AddVideo(user, 0);
    m_panel->ToggleMainVideo(20, 0);
    ASSERT_TRUE(m_panel->IsMainVideoMode());
    // A QPointer turns null when its object is destroyed, which lets the test separate leaving the
    // panel, done as soon as RemoveVideo returns, from the deletion that follows with the flush.
    QPointer<CVideoDlg> removed = Window(20);
    EXPECT_EQ(m_panel->RemoveVideo(20, 0), 0);
    EXPECT_FALSE(m_panel->IsMainVideoMode());
    // -1 stands for no main user; it has to be reset together with the mode, or a removed user
    // would still be named.
    EXPECT_EQ(m_panel->MainUserID(), -1);
    EXPECT_EQ(m_panel->GetVideoCount(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(removed.isNull());
    // Nothing matches: still 0, nothing changes.
    EXPECT_EQ(m_panel->RemoveVideo(99, 0), 0);
    EXPECT_EQ(m_panel->GetVideoCount(), 2);
    // The pair again, made main at once.
    m_panel->AddVideo(20, 0);
    // Nothing of the earlier main state may stick to the pair: if it did, this toggle would switch
    // the main video off instead of on.
    m_panel->ToggleMainVideo(20, 0);
    EXPECT_TRUE(m_panel->IsMainVideoMode());
    EXPECT_EQ(Users().front(), 20);
}

TEST_F(VideoPanelTest, SingleWindowMainRequestChangesNothing)
{
    m_panel->AddVideo(20, 0);
    ToolbarButton(Window(20), CVideoToolbarDlg::IDC_MAIN_VIDEO)->click();
    // A lone window has no others to stand beside, so the request leaves the panel in grid mode.
    EXPECT_FALSE(m_panel->IsMainVideoMode());
}

TEST_F(VideoPanelTest, CloseButtonRemovesItsOwnWindowSafely)
{
    m_panel->AddVideo(20, 0);
    m_panel->AddVideo(30, 0);
    QPointer<CVideoDlg> window = Window(20);
    // The listener removes the window while the toolbar's and the window's
    // signals are still emitting: the window must live until they return.
    ToolbarButton(window, CVideoToolbarDlg::IDC_CLOSE)->click();
    EXPECT_EQ(m_listener->closed, (std::vector<std::pair<int, int>>{{20, 0}}));
    EXPECT_EQ(m_panel->GetVideoCount(), 1);
    // The panel has already dropped the window, yet the object is still alive, because the click
    // was handled inside its own toolbar's signal. Deleting it directly in RemoveVideo would pull
    // it away from under the code still running.
    EXPECT_FALSE(window.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(VideoPanelTest, SynchronisedModeRefusesNonChairman)
{
    // The fixture's local user is no chairman, and that together with this flag is what makes the
    // three buttons below do nothing.
    m_core.m_bSyncVideoMode = true;
    for (int user : {20, 30})
        m_panel->AddVideo(user, 0);
    for (int id : {CVideoToolbarDlg::IDC_MAIN_VIDEO, CVideoToolbarDlg::IDC_FULL_SCREEN, CVideoToolbarDlg::IDC_CLOSE})
        ToolbarButton(Window(30), id)->click();
    EXPECT_FALSE(m_panel->IsMainVideoMode());
    EXPECT_FALSE(Window(30)->IsFullScreen());
    EXPECT_TRUE(m_listener->closed.empty());
}

TEST_F(VideoPanelTest, ChairmanPublishesMainVideoInSynchronisedModeOnly)
{
    // The role is replaced before any video is added, so the windows are opened with the local
    // user already chairman.
    ResetParticipants(kLocal, true, {20, 30});
    m_core.m_bSyncVideoMode = true;
    m_panel->AddVideo(20, 0);
    // Index 1 rather than 0, so that the body of the published record proves the video index was
    // really passed on.
    m_panel->AddVideo(30, 1);
    QAbstractButton* main = ToolbarButton(Window(30, 1), CVideoToolbarDlg::IDC_MAIN_VIDEO);
    // The first click makes the video main and publishes the message; the second ends it and
    // deletes the message, which gives the two calls in that order.
    main->click();
    main->click();
    const std::vector<PanelCall> calls = TestClient().CallsOf("Call");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments[0u].AsString(), "Remote_PubMsg");
    EXPECT_EQ(calls[1].arguments[0u].AsString(), "Remote_DelMsg");
    for (const PanelCall& call : calls) {
        // The first argument of a call is the remote function's name, the second its parameters,
        // and the record sits at position 1 of those. It carries the user in associatedUserID and
        // the video index in body.
        const AMFVariant& record = call.arguments[1u][1u];
        EXPECT_EQ(record["name"].AsString(), "MainVideoId");
        EXPECT_EQ(record["associatedUserID"].AsUInt(), 30u);
        EXPECT_EQ(record["body"].AsUInt(), 1u);
        EXPECT_EQ(record["associatedMsgID"].AsString(), "SyncVideoMode");
    }
    // A toggle from the bus (another client's choice) is not published again.
    TestClient().Clear();
    // Calling the panel directly is the path for changes that arrive from outside; publishing
    // belongs to the toolbar click. Were this path to publish as well, clients would echo each
    // other's choices.
    m_panel->ToggleMainVideo(30, 1);
    EXPECT_TRUE(m_panel->IsMainVideoMode());
    EXPECT_TRUE(TestClient().CallsOf("Call").empty());

    // Without synchronised mode nothing is published.
    m_core.m_bSyncVideoMode = false;
    // The video is still main from the step before, so this switches it off and the click below
    // switches it on again; neither direction may send anything.
    m_panel->ToggleMainVideo(30, 1);
    main->click();
    EXPECT_TRUE(TestClient().CallsOf("Call").empty());
}

TEST_F(VideoPanelTest, LiveUserCloseNeedsTheChairmanInProductTypeOne)
{
    m_core.m_nProductType = 1;
    VideoMeetingUser(20)->SetLiveUser(true);
    m_panel->AddVideo(20, 0);
    m_panel->AddVideo(30, 0);
    ToolbarButton(Window(20), CVideoToolbarDlg::IDC_CLOSE)->click();
    EXPECT_TRUE(m_listener->closed.empty());
    // The role changes while the window is open, and the same button then works: the right to
    // close is judged at the click, not when the window was created.
    CParticipantManager::GetInstance()->GetLocalUser()->SetUserType(CParticipant::kChairman);
    ToolbarButton(Window(20), CVideoToolbarDlg::IDC_CLOSE)->click();
    EXPECT_EQ(m_listener->closed.size(), 1u);
}

TEST_F(VideoPanelTest, LiveStateTogglesAndLiveMainFollows)
{
    m_panel->AddVideo(20, 0);
    m_panel->AddVideo(30, 0);
    m_panel->SetVideoLiveMain(20, 0, 1);
    // Repeating the same state must not flip it back. Live main is set to the given value, unlike
    // ToggleMainVideo, which reverses it with each call.
    m_panel->SetVideoLiveMain(20, 0, 1);
    EXPECT_TRUE(Window(20)->IsMainVideo());
    EXPECT_EQ(Window(20)->Toolbar().LiveState(), 1);
    m_panel->SetVideoLiveMain(20, 0, 0);
    EXPECT_FALSE(Window(20)->IsMainVideo());

    // The main flag is compared with what it was before, so the check holds whatever the live main
    // steps above did to this window.
    const bool before = Window(30)->IsMainVideo();
    m_panel->SetVideoLiveState(30, 0, 1);
    m_panel->SetVideoLiveState(30, 0, 0);
    EXPECT_EQ(Window(30)->IsMainVideo(), before);
    // No window of the pair: nothing.
    m_panel->SetVideoLiveState(77, 0, 1);
    m_panel->SetVideoLiveMain(77, 0, 1);
}

TEST_F(VideoPanelTest, BitrateLabelFollowsTheMeasuredRate)
{
    m_panel->AddVideo(kLocal, 0);
    m_panel->AddVideo(20, 0);
    // A rate of zero leaves the name alone, without "0kbps". The own window takes the send rate
    // and a remote one the receive rate, so different values here show if the two are mixed up.
    TestClient().m_nSendBitrate = 0;
    TestClient().m_nReceiveBitrate = 312;
    Window(kLocal)->Toolbar().UpdateBitrate();
    Window(20)->Toolbar().UpdateBitrate();
    EXPECT_EQ(Window(kLocal)->Toolbar().UserNameText(), QStringLiteral("Me"));
    EXPECT_EQ(Window(20)->Toolbar().UserNameText(), QStringLiteral("User20 312kbps"));
    const std::vector<PanelCall> asked = TestClient().CallsOf("GetReceiveBitrate");
    ASSERT_FALSE(asked.empty());
    // The rate is asked for the user whose window it is; the last recorded question must therefore
    // name 20.
    EXPECT_EQ(asked.back().arguments[0u].AsInt(), 20);
    TestClient().m_nSendBitrate = 250;
    Window(kLocal)->Toolbar().UpdateBitrate();
    EXPECT_EQ(Window(kLocal)->Toolbar().UserNameText(), QStringLiteral("Me 250kbps"));
}

TEST_F(VideoPanelTest, CameraBarSendsCodesOnPressAndRelease)
{
    // The two bars have different conditions: the own window needs the local user's video picture
    // flag, a remote one needs that user's permission to be steered.
    VideoMeetingUser(kLocal)->SetVideoPicture(true);
    VideoMeetingUser(20)->SetAllowVideoControl(true);
    m_panel->AddVideo(kLocal, 0);
    m_panel->AddVideo(20, 0);
    m_panel->AddVideo(30, 0);
    for (CVideoDlg* window : {Window(kLocal), Window(20)})
        window->RecalcLayout();
    EXPECT_TRUE(Window(kLocal)->CameraBar().isVisible());
    EXPECT_TRUE(Window(20)->CameraBar().isVisible());
    // User 30 does not let others steer its camera: no bar.
    Window(30)->RecalcLayout();
    EXPECT_FALSE(Window(30)->CameraBar().isVisible());

    QWidget* up = Window(kLocal)->CameraBar().GetDlgItem(CCameraBarDlg::IDC_UP);
    QTest::mousePress(up, Qt::LeftButton);
    QTest::mouseRelease(up, Qt::LeftButton);
    const std::vector<PanelCall> moves = TestClient().CallsOf("MoveCamera");
    ASSERT_EQ(moves.size(), 2u);
    // Pressing "up" sends code 1 and letting go sends 9, the stop. Without the second call the
    // camera would keep moving after the button is released.
    EXPECT_EQ(moves[0].arguments[0u].AsInt(), 1);
    EXPECT_EQ(moves[1].arguments[0u].AsInt(), 9);

    QWidget* near = Window(20)->CameraBar().GetDlgItem(CCameraBarDlg::IDC_NEAR);
    QTest::mousePress(near, Qt::LeftButton);
    QTest::mouseRelease(near, Qt::LeftButton);
    // A remote camera is not moved through the local client but by a request to the server, which
    // names the function to run, the target user and the code. "Near" is 6, and the release is
    // again 9.
    const std::vector<PanelCall> relayed = TestClient().CallsOf("Call");
    ASSERT_EQ(relayed.size(), 2u);
    const int codes[] = {6, 9};
    for (size_t i = 0; i < 2; ++i) {
        const AMFVariant& parameters = relayed[i].arguments[1u];
        EXPECT_EQ(relayed[i].arguments[0u].AsString(), "ServerFunc_CallClientFunc");
        EXPECT_EQ(parameters[1u].AsString(), "ClientFunc_MoveCamera");
        EXPECT_EQ(parameters[2u].AsUInt(), 20u);
        EXPECT_EQ(parameters[3u].AsInt(), codes[i]);
    }
    // Still the two calls from the own bar: steering user 20 must not move the local camera too.
    EXPECT_EQ(TestClient().CallsOf("MoveCamera").size(), 2u);
}

TEST_F(VideoPanelTest, EveryResizeTellsTheMediaClientThePictureSize)
{
    m_panel->AddVideo(20, 0);
    // Adding the video may already have reported a size; dropping those calls leaves just the ones
    // caused by the resize below.
    TestClient().Clear();
    m_panel->setGeometry(0, 0, 400, 300);
    const std::vector<PanelCall> resizes = TestClient().CallsOf("ResizeVideo");
    ASSERT_FALSE(resizes.empty());
    // A new layout may report several sizes on the way, so the last one counts: it has to match
    // the picture window as it finally stands.
    const AMFVariant& last = resizes.back().arguments;
    CMyVideoDlg& picture = Window(20)->Picture();
    EXPECT_EQ(last[0u].AsInt(), 20);
    EXPECT_EQ(last[1u].AsInt(), picture.width());
    EXPECT_EQ(last[2u].AsInt(), picture.height());
    EXPECT_GT(picture.width(), 0);
    // The picture is 21 rows lower than its window. The still picture test relies on the same
    // number when it asks for a view 180 rows high.
    EXPECT_EQ(picture.height(), Window(20)->height() - 21);
}

TEST_F(VideoPanelTest, DetachedPanelReturnsOnEscape)
{
    m_panel->AddVideo(20, 0);
    QWidget* maximize = m_panel->GetDlgItem(CVideoPanelDlg::IDC_MAXIMIZE);
    // Takes the panel out of its host and makes it a window of its own; the tooltip then offers
    // the way back.
    m_panel->OnMaximizeButton();
    EXPECT_TRUE(m_panel->isWindow());
    EXPECT_TRUE(m_panel->IsFullScreen());
    EXPECT_EQ(dsGetDrawItemValue(maximize, QStringLiteral("general.text")), g_VM_toolTip_MaxSizeReturn);
    QTest::keyClick(m_panel, Qt::Key_Return);
    // Return, which often triggers a dialog's default action, must not end full screen.
    EXPECT_TRUE(m_panel->IsFullScreen());
    QTest::keyClick(m_panel, Qt::Key_Escape);
    EXPECT_FALSE(m_panel->IsFullScreen());
    EXPECT_FALSE(m_panel->isWindow());
    EXPECT_EQ(m_panel->parentWidget(), m_host.get());
    EXPECT_EQ(m_listener->restored, 1);
    // The panel gets back the geometry it had before it was detached, not one derived from the
    // host's present size.
    EXPECT_EQ(m_panel->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(dsGetDrawItemValue(maximize, QStringLiteral("general.text")), g_VM_toolTip_MaxSize);
    // Esc while docked does nothing.
    QTest::keyClick(m_panel, Qt::Key_Escape);
    EXPECT_EQ(m_listener->restored, 1);
}

// The meeting window runs modal: a panel or tile taken out of it must stay a
// window of its own, or the modality blocks it (no clicks, no keys, never
// active), and neither its button nor Escape brings it back.
TEST_F(VideoPanelTest, APanelOrTileOutOfTheModalMeetingWindowIsNotBlocked)
{
    struct BlockedCount : QObject {
        int blocked = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The comparison adds 1 or 0, and the filter returns false so that the watched widget
            // still receives its events.
            blocked += event->type() == QEvent::WindowBlocked;
            return false;
        }
    };
    // Qt ignores a change of modality while a window is visible, so the host is hidden first and
    // shown again.
    m_host->hide();
    m_host->setWindowModality(Qt::ApplicationModal);
    m_host->show();
    m_panel->AddVideo(20, 0);
    BlockedCount panel, tile;
    m_panel->installEventFilter(&panel);
    Window(20)->installEventFilter(&tile);
    m_panel->OnMaximizeButton();
    ASSERT_TRUE(m_panel->isWindow());
    ToolbarButton(Window(20), CVideoToolbarDlg::IDC_FULL_SCREEN)->click();
    ASSERT_TRUE(Window(20)->isWindow());
    // Lets outstanding window events arrive before counting, or a block reported late would go
    // unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.blocked, 0) << "the panel out of the window";
    EXPECT_EQ(tile.blocked, 0) << "the tile out of the panel";
    // The tile goes back first, into the panel that is still detached, and then the panel returns
    // to the host with it.
    ToolbarButton(Window(20), CVideoToolbarDlg::IDC_FULL_SCREEN)->click();
    m_panel->OnMaximizeButton();
    EXPECT_FALSE(m_panel->isWindow());
    EXPECT_EQ(m_panel->parentWidget(), m_host.get());
}

TEST_F(VideoPanelTest, MaximisedInsideTheFullScreenMainWindow)
{
    m_core.m_bFullScreen = true;
    m_panel->OnMaximizeButton();
    EXPECT_FALSE(m_panel->isWindow());
    // While the main window is itself full screen, the panel stays a child and merely grows to
    // fill its host, 700 x 520.
    EXPECT_EQ(m_panel->geometry(), m_host->rect());
    m_panel->OnMaximizeButton();
    EXPECT_EQ(m_panel->geometry(), QRect(0, 0, 640, 480));
    // The panel never left its host here, so no return is announced; the restored signal belongs
    // to a detached panel.
    EXPECT_EQ(m_listener->restored, 0);
}

TEST_F(VideoPanelTest, VideoWindowFullScreenAndBack)
{
    m_panel->AddVideo(20, 0);
    m_panel->AddVideo(30, 0);
    ToolbarButton(Window(30), CVideoToolbarDlg::IDC_FULL_SCREEN)->click();
    EXPECT_TRUE(Window(30)->IsFullScreen());
    EXPECT_TRUE(Window(30)->isWindow());
    EXPECT_FALSE(Window(30)->CameraBar().isVisible());
    // The grid leaves the detached window alone.
    m_panel->RecalcLayout();
    EXPECT_TRUE(Window(30)->isWindow());
    ToolbarButton(Window(30), CVideoToolbarDlg::IDC_FULL_SCREEN)->click();
    EXPECT_FALSE(Window(30)->IsFullScreen());
    EXPECT_EQ(Window(30)->parentWidget(), m_panel);
    // Sharing the width of the other tile shows that the window has rejoined the grid instead of
    // keeping its full screen size.
    EXPECT_EQ(Window(30)->width(), Window(20)->width());
}

TEST_F(VideoPanelTest, EscapeOnTheFullScreenTileLeavesItWhereverTheKeyboardIs)
{
    m_panel->AddVideo(30, 0);
    ToolbarButton(Window(30), CVideoToolbarDlg::IDC_FULL_SCREEN)->click();
    ASSERT_TRUE(Window(30)->IsFullScreen());
    // The picture, not the bar, has the keyboard after a click on it.
    QTest::keyClick(Window(30), Qt::Key_Escape);
    // The key goes to the video window itself, not to its toolbar, so this covers the path where
    // the toolbar never sees Escape.
    EXPECT_FALSE(Window(30)->IsFullScreen());
    EXPECT_EQ(Window(30)->parentWidget(), m_panel);
    // Docked, Escape changes nothing.
    QTest::keyClick(Window(30), Qt::Key_Escape);
    EXPECT_FALSE(Window(30)->IsFullScreen());
}

TEST_F(VideoPanelTest, AspectChoiceChangesTheGrid)
{
    for (int user : {20, 30})
        m_panel->AddVideo(user, 0);
    // Two 4:3 tiles side by side: 632 / 2 is 316 wide, and 316 * 3 / 4 = 237 plus 20 rows gives
    // 257.
    EXPECT_EQ(Window(20)->size(), QSize(316, 257));
    m_panel->OnAspect16x9();
    EXPECT_EQ(m_panel->AspectX(), 16);
    // At 16:9 the pair is stacked, since two tiles of 365 would need 730 columns. 365 * 9 / 16 is
    // about 205, plus 20 rows makes 225, and two of these take 450 of the panel's 480 rows.
    EXPECT_EQ(Window(20)->size(), QSize(365, 225));
    // The menu shows the current choice checked.
    QTimer::singleShot(0, [] {
        // The menu holds up OnAspectButton for as long as it is open, so this timer, set
        // beforehand, fires inside the menu's own loop and closes it. Without it the test would
        // hang.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    m_panel->ShowAspectButton(true);
    m_panel->OnAspectButton();
    const QList<QAction*> actions = m_panel->AspectMenu()->actions();
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[1]->isChecked());
    // Takes the route of a real menu choice: the command is posted, and takes effect when the
    // posted events are sent below.
    PostMessage(m_panel, WM_COMMAND, CVideoPanelDlg::ID_ASPECT_4X3, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_panel->AspectX(), 4);
    EXPECT_EQ(Window(20)->size(), QSize(316, 257));
}

TEST_F(VideoPanelTest, TinyPanelHasNoTiles)
{
    m_panel->AddVideo(20, 0);
    m_panel->setGeometry(0, 0, 6, 20);
    // 6 x 20 is smaller than the 8 columns and 31 rows the panel keeps from its tiles at 640 x
    // 480, so no tile can be placed. The table still has one row, and the window is hidden rather
    // than squeezed.
    EXPECT_EQ(m_panel->LayoutTable().GetRowCount(), 1);
    EXPECT_FALSE(Window(20)->isVisible());
    m_panel->setGeometry(0, 0, 640, 480);
    EXPECT_TRUE(Window(20)->isVisible());
}

struct MenuSnapshot
{
    // OpenMenu fills these by position from the menu's first three actions: allow control,
    // settings, synchronise. The order here and the order there must change together.
    bool allowEnabled, allowChecked, settingsEnabled, syncEnabled, syncChecked;
};

MenuSnapshot OpenMenu(CVideoDlg* window)
{
    MenuSnapshot snapshot{};
    // Runs while the menu is open, because OnVideoContextMenu does not return before it closes.
    // The states are therefore read as the user would see them, and the references to the locals
    // stay valid. If the timer never ran, the snapshot would stay false throughout.
    QTimer::singleShot(0, [&] {
        const QList<QAction*> actions = window->VideoMenu()->actions();
        snapshot = {actions[0]->isEnabled(), actions[0]->isChecked(), actions[1]->isEnabled(),
                    actions[2]->isEnabled(), actions[2]->isChecked()};
        window->VideoMenu()->close();
    });
    window->OnVideoContextMenu();
    return snapshot;
}

TEST_F(VideoPanelTest, ContextMenuOfOwnAndRemoteWindows)
{
    VideoMeetingUser(kLocal)->SetVideoPicture(true);
    m_panel->AddVideo(kLocal, 0);
    m_panel->AddVideo(20, 0);
    MenuSnapshot own = OpenMenu(Window(kLocal));
    EXPECT_TRUE(own.allowEnabled);
    EXPECT_FALSE(own.allowChecked);
    EXPECT_TRUE(own.settingsEnabled);
    MenuSnapshot remote = OpenMenu(Window(20));
    EXPECT_FALSE(remote.allowEnabled);
    EXPECT_FALSE(remote.settingsEnabled);
    EXPECT_FALSE(remote.syncEnabled);

    // Choosing 32886 twice sends true, then false.
    for (int i = 0; i < 2; ++i)
        PostMessage(Window(kLocal), WM_COMMAND, CVideoDlg::ID_ALLOW_CONTROL, 0);
    // Both commands are handled in the order they were posted, each reversing the value left by
    // the one before, hence true and then false.
    QCoreApplication::sendPostedEvents();
    std::vector<PanelCall> calls = TestClient().CallsOf("Call");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments[0u].AsString(), "ServerFunc_SetClientProperty");
    // Position 1 of the parameters holds the property's name and position 2 its new value.
    EXPECT_EQ(calls[0].arguments[1u][1u].AsString(), "m_AllowVideoControl");
    EXPECT_TRUE(calls[0].arguments[1u][2u].AsBool());
    EXPECT_FALSE(calls[1].arguments[1u][2u].AsBool());
    EXPECT_TRUE(OpenMenu(Window(kLocal)).allowEnabled);

    // Remote settings: the own window opens the local settings; another's
    // goes to the meeting window, which asks the owner itself.
    TestClient().Clear();
    Window(kLocal)->OnRemoteVideoSettings();
    EXPECT_EQ(m_listener->localSettings, 1);
    EXPECT_TRUE(m_listener->remoteSettings.empty());
    Window(20)->OnRemoteVideoSettings();
    EXPECT_EQ(m_listener->localSettings, 1);
    EXPECT_EQ(m_listener->remoteSettings, std::vector<uint32_t>{20u});
    EXPECT_TRUE(TestClient().CallsOf("Call").empty()) << "the panel sends nothing of its own";
}

TEST_F(VideoPanelTest, SynchroniseFromTheMenu)
{
    // Needs the chairman: for the ordinary user of the test above, the synchronise entry of the
    // same remote window is disabled.
    ResetParticipants(kLocal, true, {20});
    m_core.m_bSyncVideoMode = true;
    m_panel->AddVideo(20, 0);
    MenuSnapshot before = OpenMenu(Window(20));
    EXPECT_TRUE(before.syncEnabled);
    EXPECT_FALSE(before.syncChecked);
    EXPECT_TRUE(before.settingsEnabled);
    Window(20)->OnSyncVideo();
    ASSERT_EQ(m_listener->live.size(), 1u);
    EXPECT_EQ(m_listener->live[0], (std::array<int, 3>{1, 20, 0}));
    // The listener just records the signal, so it is the panel's side that marks the participant
    // as watched. The menu's check mark and the next choice follow from that mark.
    EXPECT_TRUE(VideoMeetingUser(20)->IsSyncWatched(0));
    EXPECT_TRUE(OpenMenu(Window(20)).syncChecked);
    Window(20)->OnSyncVideo();
    EXPECT_EQ(m_listener->live[1], (std::array<int, 3>{0, 20, 0}));
}

TEST_F(VideoPanelTest, LanguageSwitchKeepsStatesAndRereadsTexts)
{
    for (int user : {20, 30, 40})
        m_panel->AddVideo(user, 0);
    m_panel->ToggleMainVideo(30, 0);
    m_panel->OnAspect16x9();
    // Done after user 30 was made main, so that the switch of language has a main video, a live
    // state and a changed aspect to preserve all at once.
    m_panel->SetVideoLiveMain(40, 0, 1);
    const QString englishTitle = g_Video_Title;
    LoadTestLanguage("zh_CN");
    // If both languages had the same title, the comparisons below would pass even with texts that
    // were never read again.
    ASSERT_NE(g_Video_Title, englishTitle);
    // The panel refreshes its own controls, and the loop then does the same for its video windows.
    m_panel->ApplyLanguage();
    for (int i = 0; i < m_panel->GetVideoCount(); ++i)
        m_panel->GetVideoAt(i)->ApplyLanguage();
    EXPECT_EQ(m_panel->GetControl<QLabel>(CVideoPanelDlg::IDC_TITLE)->text(), g_Video_Title);
    EXPECT_EQ(dsGetDrawItemValue(m_panel->GetDlgItem(CVideoPanelDlg::IDC_MAXIMIZE), QStringLiteral("general.text")),
              g_VM_toolTip_MaxSize);
    EXPECT_EQ(Window(20)->Toolbar().GetDlgItem(CVideoToolbarDlg::IDC_CLOSE)->toolTip(), g_SSM_label_close);
    EXPECT_EQ(dsGetDrawItemValue(Window(40)->Toolbar().GetDlgItem(CVideoToolbarDlg::IDC_LIVE_STATUS),
                                 QStringLiteral("Red.Link.text")),
              g_ULM_menu_Living);
    EXPECT_TRUE(m_panel->IsMainVideoMode());
    EXPECT_EQ(m_panel->MainUserID(), 40); // the live main followed after the toggle
    EXPECT_EQ(m_panel->AspectX(), 16);
    // Puts the shared texts back for tests that do not go through the fixture.
    LoadTestLanguage("en_US");
}

} // namespace

namespace {

TEST_F(VideoPanelTest, StillPictureFillsItsFittedRectangleAndBlackElsewhere)
{
    const QString path = qEnvironmentVariable("TESSALY_HOME") + QStringLiteral("/still.png");
    QImage picture(400, 300, QImage::Format_RGB32); // 4:3
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(path));
    m_panel->AddVideo(20, 0);
    CVideoDlg* window = Window(20);
    window->resize(400, 180 + 21); // a 16:9-ish picture window of 400 x 180
    window->SetPicture(path);
    CMyVideoDlg& view = window->Picture();
    ASSERT_EQ(view.size(), QSize(400, 180));
    const QImage shown = view.grab().toImage();
    // The height is the limit: 180 * 4 / 3 gives a width of 240, and half of the 160 columns left
    // over puts the picture at x = 80. It is asked for after the grab, which paints the view.
    EXPECT_EQ(view.PictureRect(), QRect(80, 0, 240, 180));
    EXPECT_EQ(QColor(shown.pixel(200, 90)), QColor(Qt::green));
    // Columns 10 and 390 lie in the bars, 0 to 79 and 320 to 399, while the green sample at 200 is
    // in the middle of the picture.
    EXPECT_EQ(QColor(shown.pixel(10, 90)), QColor(Qt::black));
    EXPECT_EQ(QColor(shown.pixel(390, 90)), QColor(Qt::black));
    // Back to live video: no picture rectangle.
    window->SetPicture(QString());
    // Paints once more so that the rectangle reflects the change just made.
    view.grab();
    EXPECT_TRUE(view.PictureRect().isEmpty());
}

TEST(VideoSkinImages, NamesWithAndWithoutHashAreOneImage)
{
    // A plain test without the fixture, so it has to provide the application itself; pixmaps
    // cannot be used without one.
    EnsurePanelTestApplication();
    for (const char* name : {"button.videoadjust.03", "button.videozoomin.03", "button.videofull.03",
                             "button.videoclose.03", "button.cameraup.01", "button.cameradown.01",
                             "button.cameraleft.01", "button.cameraright.01", "button.camerafar.01",
                             "button.cameranear.01"}) {
        const QString plain = QString::fromLatin1(name);
        const QPixmap bare = dsGetImage(plain);
        const QString hashedName = QLatin1Char('#') + plain;
        const QPixmap hashed = dsGetImage(hashedName);
        // Two missing images would compare equal, so the plain name must first be shown to give a
        // real one.
        ASSERT_FALSE(bare.isNull()) << name;
        EXPECT_EQ(bare.toImage(), hashed.toImage()) << name;
    }
    EXPECT_FALSE(dsGetImage(QStringLiteral("button.videozoomout.03")).isNull());
}

} // namespace

namespace {

TEST_F(VideoPanelTest, DetachedPanelAndVideoReturnWhenAnotherWindowIsActivated)
{
    m_panel->AddVideo(20, 0);
    m_panel->OnMaximizeButton();
    ASSERT_TRUE(m_panel->isWindow());
    // Coming back depends on losing activation, so the panel must have been active to begin with.
    // Where the platform never activates windows the test is skipped instead of failing.
    if (!WaitUntil([&] { return m_panel->isActiveWindow(); }, 3000))
        GTEST_SKIP() << "this platform does not activate windows";
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // Activation changes arrive as events, so the test waits for the result rather than checking
    // it straight after the call.
    EXPECT_TRUE(WaitUntil([&] { return !m_panel->IsFullScreen(); }, 5000));
    EXPECT_EQ(m_panel->parentWidget(), m_host.get());
    EXPECT_EQ(m_listener->restored, 1);

    // A video detached to full screen comes back the same way.
    CVideoDlg* window = Window(20);
    ToolbarButton(window, CVideoToolbarDlg::IDC_FULL_SCREEN)->click();
    ASSERT_TRUE(window->isWindow());
    // An assertion this time, not a skip: the panel's own turn has already shown that this
    // platform activates windows.
    ASSERT_TRUE(WaitUntil([&] { return window->isActiveWindow(); }, 3000));
    other.activateWindow();
    EXPECT_TRUE(WaitUntil([&] { return !window->IsFullScreen(); }, 5000));
    EXPECT_EQ(window->parentWidget(), m_panel);
}

} // namespace
