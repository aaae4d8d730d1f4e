/*
 * Runs the share host from start to stop against a synthetic back end and in-process viewers,
 * while the host's own threads work beside the test. A test starts the host, connects viewers
 * through Connect, pushes frames into the back end's source and pumps the viewers until the
 * expected state shows. Results that come from other threads are polled with a time limit, not
 * read at once. The host is reached through Instance() and not built by the fixture, so SetUp puts
 * target, frame rate and message queue to known values, and TearDown stops it before the back end
 * and viewers are destroyed.
 */
#include "CCaptureController.h"
#include "CShareHost.h"
#include "CShareSession.h"
#include "CSyntheticBackend.h"
#include "CShareViewerCore.h"
#include "ConnectedViewer.h"
#include "FakeViewer.h"
#include "StrictUpdateReader.h"
#include "SyntheticScreen.h"
#include "ThreadMessage.h"
#include "ViewerHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr auto kPatience = std::chrono::seconds(20);

// Runs the call on another thread and fails instead of hanging when it blocks.
template <typename Call>
auto Watchdog(Call call)
{
    auto result = std::async(std::launch::async, call);
    EXPECT_EQ(result.wait_for(kPatience), std::future_status::ready) << "the call blocked";
    return result.get();
}

class ShareHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureThreadQueue(); }

    void SetUp() override
    {
        m_backend = std::make_unique<CSyntheticBackend>(Frame(SyntheticScreen::Kind::Text, 1));
        m_backend->SyntheticWindows().SetWindows({});
        // A bare pointer is handed over. m_backend keeps ownership, so the object must live until
        // TearDown has passed nullptr.
        CCaptureController::SetBackend(m_backend.get());
        // Fixed levels unless a test measures the link: probe answers would move them.
        CShareSession::SetBandwidthAdaptation(false);
        m_host = CShareHost::Instance();
        m_host->SetFrameRate(100);
        m_host->SetShareTarget(0, 0, 0, 0);
        // Messages left by an earlier test would otherwise count in
        // ShareEndedPostsOnceToTheLoaderThread.
        DrainLoaderQueue();
    }

    void TearDown() override
    {
        m_host->Stop();
        CCaptureController::SetBackend(nullptr);
    }

    static SyntheticFrame Frame(SyntheticScreen::Kind kind, std::uint32_t seed)
    {
        SyntheticFrame frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.pixels = SyntheticScreen::Make(kind, kWidth, kHeight, seed);
        return frame;
    }

    // Empties the calling thread's queue and returns how many of the removed messages were
    // WM_HOST_SHARE_ENDED; the others are dropped.
    static int DrainLoaderQueue()
    {
        int ended = 0;
        MSG msg;
        while (PeekMessage(&msg, true))
            ended += msg.message == WM_HOST_SHARE_ENDED;
        return ended;
    }

    // JPEG off, so pictures must come back exactly.
    static void Lossless()
    {
        // Needs a started share, since it goes through the existing session. The value written is
        // 0x6FF: 6 above the low byte, 0xFF in it.
        UpdateEncoder* encoder = CShareSession::Existing()->Encoder();
        encoder->lookedUp = 6u << 8 | 0xFFu;
        encoder->levelsChanged = true;
    }

    // The fixture keeps the viewers until TearDown has stopped the host: host threads
    // call them up to the stop.
    ConnectedViewer* Connect(int id, bool askFullScreen = true)
    {
        // The vector holds pointers, so the viewer returned here stays at its address when later
        // calls make the vector grow. The host must be started first, or AddViewer returns 0.
        m_viewers.push_back(std::make_unique<ConnectedViewer>(m_host, id));
        ConnectedViewer* viewer = m_viewers.back().get();
        EXPECT_EQ(m_host->AddViewer(id, &viewer->fake), 1);
        EXPECT_EQ(m_host->ResetViewer(id, 1), 1);
        EXPECT_TRUE(viewer->PumpUntil([&] { return viewer->core.GetState() == CShareViewerCore::kNormal; }))
            << viewer->core.Error();
        if (askFullScreen) {
            viewer->core.SendFullScreenRequest();
            viewer->Pump();
        }
        return viewer;
    }

    std::unique_ptr<CSyntheticBackend> m_backend;
    CShareHost* m_host = nullptr;
    std::vector<std::unique_ptr<ConnectedViewer>> m_viewers;
};

} // namespace

TEST_F(ShareHostTest, SlotResultsFollowTheState)
{
    FakeViewer& viewer = m_viewers.emplace_back(std::make_unique<ConnectedViewer>(m_host, 1))->fake;
    EXPECT_EQ(m_host->State(), kHostLoaded);
    EXPECT_EQ(m_host->Stop(), 0) << "nothing to stop";
    EXPECT_EQ(m_host->AddViewer(1, &viewer), 0) << "no transfer side yet";
    EXPECT_EQ(m_host->SetColorDepth(8), -1) << "no capture running";

    EXPECT_EQ(m_host->Start(0), 1);
    EXPECT_EQ(m_host->State(), kHostStarted);
    EXPECT_EQ(m_host->Start(0), 0) << "already started";
    EXPECT_EQ(m_host->AddViewer(1, nullptr), 0);
    EXPECT_EQ(m_host->AddViewer(1, &viewer), 1);
    // Null data gives 1 even with a length of 5, while a length of 0 gives 0. The same 0 comes
    // back for a viewer not yet reset and for the unknown id 99.
    EXPECT_EQ(m_host->OnViewerData(1, nullptr, 5), 1);
    EXPECT_EQ(m_host->OnViewerData(1, "x", 0), 0);
    EXPECT_EQ(m_host->OnViewerData(1, "x", 1), 0) << "never reset: no protocol state";
    EXPECT_EQ(m_host->OnViewerData(99, "x", 1), 0);
    // Viewer 42 was never added. Resetting it reports 0 and removing it 1, and neither may wait
    // for a viewer that will not answer, hence the watchdog.
    EXPECT_EQ(Watchdog([&] { return m_host->ResetViewer(42, 1); }), 0);
    EXPECT_EQ(Watchdog([&] { return m_host->RemoveViewer(42); }), 1) << "a following call returns";
    EXPECT_EQ(m_host->SetColorDepth(16), 0);
    EXPECT_EQ(m_host->SetColorDepth(24), 0) << "other depths change nothing but still refresh";

    EXPECT_EQ(Watchdog([&] { return m_host->Stop(); }), 1);
    EXPECT_EQ(m_host->State(), kHostStopped);
    EXPECT_EQ(Watchdog([&] { return m_host->AddViewer(1, &viewer); }), 0);
    EXPECT_EQ(m_host->Stop(), 0);
    EXPECT_EQ(g_pcThis, nullptr);
}

TEST_F(ShareHostTest, FailedStartEndsInStateFourAndStopRecovers)
{
    // With no hook the start fails after the state has moved: the host ends as kHostEnded, not
    // back at loaded or stopped. Stop accepts that state, returns 1 and brings the host to where a
    // new start succeeds.
    m_backend->SetHookAvailable(false);
    EXPECT_EQ(m_host->Start(0), 0);
    EXPECT_EQ(m_host->State(), kHostEnded);
    EXPECT_EQ(CCaptureController::Existing(), nullptr) << "no capture thread left behind";
    EXPECT_EQ(m_host->Stop(), 1);
    EXPECT_EQ(m_host->State(), kHostStopped);
    m_backend->SetHookAvailable(true);
    EXPECT_EQ(m_host->Start(0), 1);
}

TEST_F(ShareHostTest, MirrorDriverFallsBackToTheDamageBackEnd)
{
    EXPECT_EQ(m_host->Start(1), 1);
    EXPECT_EQ(m_backend->DriverCreations(), 1);
}

TEST_F(ShareHostTest, ShareEndedPostsOnceToTheLoaderThread)
{
    ASSERT_EQ(m_host->Start(0), 1);
    // Two errors in a row must count as one end of the share. They take effect on another thread,
    // so the state is polled, and the loader's queue may get one message in total.
    CShareSession::OnCaptureError(1000);
    CShareSession::OnCaptureError(2000);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (m_host->State() != kHostEnded && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(m_host->State(), kHostEnded);
    // The second report may still be on its way: give it time to be ignored.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(DrainLoaderQueue(), 1);
    EXPECT_EQ(m_host->ShareEnded(), 1);
    EXPECT_EQ(DrainLoaderQueue(), 0);
    EXPECT_EQ(m_host->Stop(), 1);
}

TEST_F(ShareHostTest, DesktopShareHandshakeAndFullPicture)
{
    ASSERT_EQ(m_host->Start(0), 1);
    Lossless();
    auto viewer = Connect(5);
    EXPECT_EQ(viewer->fake.Sent(FakeViewer::kVersion).at(0), "RFB 005.005\n");
    EXPECT_EQ(viewer->fake.LastId(FakeViewer::kHostInit), 5);
    EXPECT_EQ(viewer->core.Width(), kWidth);
    EXPECT_EQ(viewer->core.Height(), kHeight);
    char name[256] = {};
    // gethostname need not end a cut name with a zero. Passing one byte less than the zeroed
    // buffer keeps the last zero in place.
    gethostname(name, sizeof name - 1);
    EXPECT_EQ(viewer->core.HostName(), name);
    EXPECT_EQ(viewer->core.InfoKey(), CSyntheticWindows::kDesktop);
    EXPECT_EQ(viewer->core.InfoTitle(), "");
    ASSERT_TRUE(viewer->PumpUntil([&] { return viewer->core.UpdatesCompleted() >= 1; }));
    EXPECT_EQ(viewer->core.FullScreenFlags(), 1);
    EXPECT_EQ(viewer->fake.Sent(FakeViewer::kFlag).at(0), std::string(1, '\xE0'));
    EXPECT_EQ(viewer->core.Format().bitsPerPixel, 16);
    EXPECT_EQ(ViewerHarness::Mismatches(viewer->core, m_backend->Source().First().pixels), 0);
}

TEST_F(ShareHostTest, UpdatesGoToTheFirstStreamingViewerOnly)
{
    ASSERT_EQ(m_host->Start(0), 1);
    // Viewer 7 connects before viewer 3 on purpose: a host that picked its receiver by order of
    // connection would send the updates to 7, and the test would fail.
    auto seven = Connect(7);
    auto three = Connect(3);
    auto silent = Connect(9, false);
    // Once viewer 3 has its full picture, both 3 and 7 stream.
    ASSERT_TRUE(three->PumpUntil([&] { return three->core.UpdatesCompleted() >= 1; }));
    seven->Pump();
    silent->Pump();
    EXPECT_GE(seven->core.FullScreenFlags(), 1) << "viewer 7 streams too";
    // The baselines are taken before the push. Waiting for viewer 3 first gives an update wrongly
    // sent to viewer 7 time to arrive before that one is pumped and compared.
    const int sevenUpdates = seven->core.UpdatesCompleted();
    const int threeUpdates = three->core.UpdatesCompleted();
    m_backend->Source().Push(Frame(SyntheticScreen::Kind::Mixed, 2));
    ASSERT_TRUE(three->PumpUntil([&] { return three->core.UpdatesCompleted() > threeUpdates; }));
    seven->Pump();
    EXPECT_EQ(seven->core.UpdatesCompleted(), sevenUpdates) << "the update went to viewer 3 alone";
    EXPECT_EQ(seven->core.GetState(), CShareViewerCore::kNormal) << seven->core.Error();
    // Probes go to every streaming viewer through the same slot; nothing else reaches a silent one.
    for (const std::string& message : silent->fake.Sent(FakeViewer::kUpdate))
        EXPECT_EQ(message[0], 34);
    EXPECT_EQ(silent->core.UpdatesCompleted(), 0) << "never asked, never streams";
    EXPECT_TRUE(silent->fake.Sent(FakeViewer::kFlag).empty());
    EXPECT_EQ(silent->fake.Sent(FakeViewer::kHostInit).size(), 1u);
}

TEST_F(ShareHostTest, PicturesSurviveAViewerNotReadyEveryThirdUpdate)
{
    ASSERT_EQ(m_host->Start(0), 1);
    Lossless();
    auto viewer = Connect(1);
    ASSERT_TRUE(viewer->PumpUntil([&] { return viewer->core.UpdatesCompleted() >= 1; }));
    viewer->fake.SetNotReadyEvery(3);
    const SyntheticScreen::Kind kinds[] = {SyntheticScreen::Kind::Text, SyntheticScreen::Kind::Mixed,
                                           SyntheticScreen::Kind::Photo};
    SyntheticFrame last;
    // Nine frames, seeds 2 to 10, change kind each time: 2 % 3 = 2 is Photo, 3 gives Text, 4 gives
    // Mixed. Waiting after each push has the frames played one at a time, so the viewer's refusals
    // fall between them.
    for (std::uint32_t seed = 2; seed < 11; ++seed) {
        last = Frame(kinds[seed % 3], seed);
        m_backend->Source().Push(last);
        ASSERT_TRUE(m_backend->Source().WaitUntilPlayed(20000));
    }
    // A later cycle with a ready viewer brings the missed areas.
    viewer->fake.SetNotReadyEvery(0);
    ASSERT_TRUE(viewer->PumpUntil([&] { return ViewerHarness::Mismatches(viewer->core, last.pixels) == 0; }))
        << ViewerHarness::Mismatches(viewer->core, last.pixels) << " pixels differ; " << viewer->core.Error();
}

TEST_F(ShareHostTest, ColourDepthEightSendsTheEightBitFormat)
{
    ASSERT_EQ(m_host->Start(0), 1);
    auto viewer = Connect(1);
    ASSERT_TRUE(viewer->PumpUntil([&] { return viewer->core.UpdatesCompleted() >= 1; }));
    EXPECT_EQ(m_host->SetColorDepth(8), 0);
    // Format and levels reach the viewer with later messages, so both are polled.
    // UpdateEncoderTest finds the same 0x90 in the update header for 256 colours.
    ASSERT_TRUE(viewer->PumpUntil([&] { return viewer->core.Format().bitsPerPixel == 8; }));
    ASSERT_TRUE(viewer->PumpUntil([&] { return viewer->core.LastLevels() == 0x90; }));
}

TEST_F(ShareHostTest, AnsweredProbesMoveTheLevels)
{
    CShareSession::SetBandwidthAdaptation(true);
    ASSERT_EQ(m_host->Start(0), 1);
    auto viewer = Connect(1);
    UpdateEncoder* encoder = CShareSession::Existing()->Encoder();
    // The start value is 1 x 32, and row 9 gives 9 x 32 = 288, the value awaited below.
    EXPECT_EQ(encoder->rateStep.load(), 32u);
    // Quick answers with little data report 300 kB/s: row 9 of the 16-bit table.
    ASSERT_TRUE(viewer->PumpUntil([&] { return encoder->rateStep.load() == 288u; }));
    EXPECT_GE(viewer->core.ProbesAnswered(), 1);
    // Levels travel in the update header, so a fresh picture is needed before the viewer can see
    // the new 0x37.
    m_backend->Source().Push(Frame(SyntheticScreen::Kind::Mixed, 2));
    ASSERT_TRUE(viewer->PumpUntil([&] { return viewer->core.LastLevels() == 0x37; }));
}

TEST_F(ShareHostTest, EveryUpdateIsWholeWhileProbesRun)
{
    ASSERT_EQ(m_host->Start(0), 1);
    Lossless(); // zlib only: the capture thread spends more of its time inside updates
    auto viewer = Connect(1);
    ASSERT_TRUE(viewer->PumpUntil([&] { return viewer->core.UpdatesCompleted() >= 1; }));
    // Busy pictures at 100 frames a second while the 200 ms probe timer runs and
    // the probes are answered, so probes fall due while updates are being sent.
    const SyntheticScreen::Kind kinds[] = {SyntheticScreen::Kind::Photo, SyntheticScreen::Kind::Mixed};
    std::uint32_t seed = 2;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // Both counts must be reached. At one probe per 200 ms, 12 probes take about 2.4 seconds, well
    // inside the patience.
    while ((viewer->core.ProbesAnswered() < 12 || viewer->core.UpdatesCompleted() < 60)
           && std::chrono::steady_clock::now() < deadline) {
        const std::size_t target = m_backend->Source().Played() + 4;
        for (int i = 0; i < 4; ++i, ++seed)
            m_backend->Source().Push(Frame(kinds[seed % 2], seed));
        ASSERT_TRUE(viewer->PumpUntil([&] { return m_backend->Source().Played() >= target; }));
    }
    EXPECT_GE(viewer->core.ProbesAnswered(), 12);
    // The recorded bytes are checked after the run. A broken stream stops the reader's counting,
    // so the error is looked at before the counts.
    StrictUpdateReader reader;
    for (const std::string& message : viewer->fake.Sent(FakeViewer::kUpdate))
        reader.Feed(message);
    EXPECT_EQ(reader.Error(), "");
    EXPECT_GE(reader.WholeUpdates(), 60);
    EXPECT_GE(reader.Probes(), 12);
}

TEST_F(ShareHostTest, InputReachesTheBackEnd)
{
    ASSERT_EQ(m_host->Start(0), 1);
    auto viewer = Connect(1, false);
    viewer->core.SendKeyEvent(0x61, true);
    viewer->core.SendPointerEvent(10, 20, 1);
    viewer->Pump();
    const auto input = m_backend->Input();
    ASSERT_EQ(input.size(), 2u);
    EXPECT_TRUE(input[0].key);
    EXPECT_EQ(input[0].keysym, 0x61u);
    EXPECT_EQ(input[1].x, 10);
    EXPECT_EQ(input[1].buttonMask, 1);
}

TEST_F(ShareHostTest, RestoreWindowsOnlyForTheSharedWindowsProcess)
{
    auto& windows = m_backend->SyntheticWindows();
    // The fields are key, process, title, visible, iconic and rectangle. Windows 101 and 102 meet
    // what a restore asks for: process 42, visible and iconic. 100 is not iconic, 103 is not
    // visible and 200 belongs to process 7.
    windows.SetWindows({{100, 42, "Document", true, false, {0, 0, 100, 100}},
                        {101, 42, "Palette", true, true, {0, 0, 10, 10}},
                        {102, 42, "Help", true, true, {0, 0, 10, 10}},
                        {103, 42, "Hidden", false, true, {0, 0, 10, 10}},
                        {200, 7, "Other", true, true, {0, 0, 10, 10}}});
    m_host->SetShareTarget(0, 100, 42, 0);
    ASSERT_EQ(m_host->Start(0), 1);
    EXPECT_EQ(windows.RestoreCount(), 2) << "both minimised windows of the process";
    auto viewer = Connect(1, false);
    EXPECT_EQ(viewer->core.InfoKey(), 100u);
    EXPECT_EQ(viewer->core.InfoTitle(), "Document");

    auto now = windows.WindowsNow();
    // Window 101 alone is made iconic again, so the request for key 100 must restore exactly one
    // window, while 103 and 200 stay as they were.
    now[1].iconic = true;
    windows.SetWindows(now);
    viewer->core.SendRestoreWindows(200);
    viewer->Pump();
    EXPECT_EQ(windows.RestoreCount(), 0) << "another process's window";
    viewer->core.SendRestoreWindows(100);
    viewer->Pump();
    EXPECT_EQ(windows.RestoreCount(), 1);
    EXPECT_TRUE(windows.WindowsNow()[4].iconic);
    EXPECT_TRUE(windows.WindowsNow()[3].iconic) << "invisible windows stay";
}

TEST_F(ShareHostTest, ShorterTitleReplacesALongerOne)
{
    auto& windows = m_backend->SyntheticWindows();
    windows.SetWindows({{100, 42, "A long window title", true, false, {0, 0, 100, 100}},
                        {300, 43, "Doc", true, false, {0, 0, 100, 100}}});
    // The long title is shared first so that its text is there to be left over. Writing the new
    // one across it without a new end would give "Docong window title".
    m_host->SetShareTarget(0, 100, 42, 0);
    ASSERT_EQ(m_host->Start(0), 1);
    ASSERT_EQ(m_host->Stop(), 1);
    m_host->SetShareTarget(0, 300, 43, 0);
    ASSERT_EQ(m_host->Start(0), 1);
    auto viewer = Connect(1, false);
    EXPECT_EQ(viewer->core.InfoTitle(), "Doc");
}

TEST(ShareSession, FrameRateKeepsAPositivePeriod)
{
    // The period is 1000 / fps in whole milliseconds: 30 gives 33 and 20 gives 50. 5000 would give
    // 0 and is held at 1. The order of the cases matters: 0 and 65536 are refused with -1 and must
    // leave the 33 of the first case in place.
    const struct {
        int fps;
        int result;
        int period;
    } cases[] = {{30, 0, 33}, {0, -1, 33}, {65536, -1, 33}, {1000, 0, 1}, {5000, 0, 1}, {1, 0, 1000}, {20, 0, 50}};
    for (const auto& c : cases) {
        EXPECT_EQ(CShareSession::SetFrameRate(c.fps), c.result) << c.fps;
        EXPECT_EQ(CCaptureController::Instance()->Period(), c.period) << c.fps;
    }
    // No fixture stops a host here, so the test removes the controller itself;
    // FailedStartEndsInStateFourAndStopRecovers expects to find none.
    CCaptureController::Destroy();
}

TEST_F(ShareHostTest, EachShareStartsAtTheDefaultFrameRate)
{
    ASSERT_EQ(m_host->Start(0), 1);
    EXPECT_EQ(CCaptureController::Existing()->Period(), 10); // the rate set before the start holds
    m_host->SetFrameRate(5);
    EXPECT_EQ(CCaptureController::Existing()->Period(), 200);
    // The 5 frames a second set during the first share must not carry over: the second one starts
    // at 1000 / 30 = 33 ms.
    ASSERT_EQ(m_host->Stop(), 1);
    ASSERT_EQ(m_host->Start(0), 1);
    EXPECT_EQ(CCaptureController::Existing()->Period(), 33);
}
