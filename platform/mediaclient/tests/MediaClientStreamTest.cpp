/*
 * Drives media clients through publishing, playing, resizing, previewing and stopping, and judges
 * them by what comes out: pictures and messages collected by window objects, status events
 * collected by sinks. Tests that use the meeting server bring it up with Start, join Member
 * clients, and wait for a status or a number of frames before a step that depends on it, because
 * media arrives on other threads. The nginx test shares the fixture but leaves its server unset,
 * and the last two tests connect to nothing and use local previews only. Windows are handed over
 * as raw pointers, so one must not be deleted while a client may still draw into it.
 */
#include "MeetingServerThread.h"
#include "NginxRtmpFixture.h"
#include "StreamMember.h"
#include "TempDir.h"

#include "AudioInput.h"
#include "CRtmpAudioDevice.h"
#include "CRtmpVideoDevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Audio and video through the meeting server: clients publishing the test
// pattern and playing each other, ffmpeg and ffprobe at the other end.
namespace {

using namespace std::chrono_literals;

// Strictly rising, with gaps allowed: 3, 4, 7 passes because a live stream may drop frames, while
// 3, 3 fails because a frame was shown twice. An empty or one-element list passes, so callers
// first wait for enough frames.
bool InOrder(const std::vector<int64_t>& numbers) {
    for (size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] <= numbers[i - 1]) return false;
    return true;
}

class MediaClientStreamTest : public ::testing::Test {
protected:
    // Called by the test body instead of SetUp, so that a test can choose openMedia before the
    // server exists, or do without a server.
    void Start(bool openMedia = false) {
        ASSERT_TRUE(m_dir.Valid());
        MeetingRtmpServer::Settings settings;
        settings.media.openMedia = openMedia;
        // The database lives in the test's own temporary directory, so no meeting data carries
        // over from one test to the next.
        m_server = std::make_unique<MeetingServerThread>(settings,
                                                         QString::fromStdString(m_dir.File("meetingd.db").string()));
        ASSERT_TRUE(m_server->Start());
    }
    // Runs after the locals of the test body are gone, so the clients disappear before the server,
    // and the server before the directory that holds its database.
    void TearDown() override { m_server.reset(); }

    TempDir m_dir{"mediaclient-streams-"};
    std::unique_ptr<MeetingServerThread> m_server;
};

} // namespace

TEST_F(MediaClientStreamTest, PlayerStartedFirstSeesThePublishersCameraInOrderAndHearsItStop) {
    Start();
    Member publisher(m_server->Port());
    Member viewer(m_server->Port());
    ASSERT_TRUE(publisher.Join());
    ASSERT_TRUE(viewer.Join());
    RecordingWindow mainWindow, video;
    viewer.client.InitMedia(false, true, true, true, &mainWindow, 0, 1);
    ASSERT_TRUE(viewer.sink.WaitFor(Kind::Other, "OnInitAck"));
    publisher.client.GetVideoDevice()->SetFrameRate(15);
    publisher.client.InitMedia(false, true, true, true, nullptr, 0, 1);

    // The play is requested before anything is published under that name, so it has to stay
    // pending and pick up the stream once the publisher starts.
    viewer.client.PlayVideo(int(publisher.id), publisher.Camera(), &video, 0, 0, false);
    publisher.client.PublishVideo(publisher.Camera(), 0, 0);
    ASSERT_TRUE(publisher.sink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Success"));
    ASSERT_TRUE(viewer.sink.WaitFor(Kind::StreamStatus, "NetConnection.PlayVideo.Success"));
    ASSERT_TRUE(video.WaitUntil([](const RecordingWindow::Seen& w) { return w.numbers.size() >= 10; }));
    {
        const RecordingWindow::Seen seen = video.Snapshot();
        EXPECT_TRUE(InOrder(seen.numbers)) << "counters in order";
        EXPECT_EQ(seen.width, 320);
        EXPECT_EQ(seen.height, 240);
    }

    // The window shrinks: the picture keeps its aspect inside it.
    viewer.client.ResizeVideo(int(publisher.id), 200, 100, false, 0);
    // The 320 x 240 picture is limited by the height of the 200 x 100 box: 100 * 320 / 240 is
    // 133.3. The expected width is 132, so the client rounds down further than plain truncation,
    // which would give 133.
    ASSERT_TRUE(video.WaitUntil([](const RecordingWindow::Seen& w) { return w.height == 100; }));
    EXPECT_EQ(video.Snapshot().width, 132);
    // The publisher changes its size mid-stream.
    viewer.client.ResizeVideo(int(publisher.id), 0, 0, false, 0);
    // Size 4 is 640 x 480. The 0 x 0 resize just before lifts the 200 x 100 limit; with that still
    // in force the new picture would be scaled down again and the wait for 640 x 480 would time
    // out.
    publisher.client.ApplyVideoSettings(4, 15, 0, "", 0);
    ASSERT_TRUE(video.WaitUntil([](const RecordingWindow::Seen& w) { return w.width == 640 && w.height == 480; }));
    EXPECT_GT(viewer.client.GetReceiveBitrate(int(publisher.id), 0), 0);
    EXPECT_GT(publisher.client.GetSendBitrate(), 0);

    // The publisher stops: the viewer's main window is told to refresh that video.
    publisher.client.UnpublishVideo(publisher.Camera(), 0, 0);
    // The main window is the one given to InitMedia, not the one the video is drawn into: the
    // message goes to the former, the clearing of the picture to the latter.
    ASSERT_TRUE(mainWindow.WaitUntil([](const RecordingWindow::Seen& w) { return !w.messages.empty(); }));
    const RecordingWindow::Message refresh = mainWindow.Snapshot().messages[0];
    EXPECT_EQ(refresh.message, WM_VIDEO_WND_REFRESH);
    EXPECT_EQ(refresh.wParam, publisher.id);
    EXPECT_EQ(refresh.lParam, 0);
    EXPECT_GE(video.Snapshot().clears, 1);

    viewer.client.StopVideo(int(publisher.id), publisher.Camera(), 0);
    // The refresh from the publisher's stop is already recorded, so only a count of two shows that
    // the viewer's own StopVideo posts a message as well.
    ASSERT_TRUE(mainWindow.WaitUntil([](const RecordingWindow::Seen& w) { return w.messages.size() >= 2; }));
    ASSERT_TRUE(viewer.sink.WaitFor(Kind::StreamStatus, "NetConnection.UnPlayVideo.Success"));
    ASSERT_TRUE(publisher.sink.WaitFor(Kind::StreamStatus, "NetConnection.UnPublishVideo.Success"));
    const std::string user = std::to_string(publisher.id);
    // Comparing the whole list also catches extra or repeated statuses. The viewer's entries carry
    // the publisher's id, while the publisher's own carry 0. The publisher's stop adds no entry
    // for the viewer, who learns of it through the window message.
    EXPECT_EQ(viewer.Statuses(), (std::vector<std::string>{"NetConnection.PlayVideo.Success " + user + " 0",
                                                            "NetConnection.UnPlayVideo.Success " + user + " 0"}));
    EXPECT_EQ(publisher.Statuses(), (std::vector<std::string>{"NetConnection.PublishVideo.Success 0 0",
                                                               "NetConnection.UnPublishVideo.Success 0 0"}));
}

TEST_F(MediaClientStreamTest, NothingReachesAWindowOnceItsPlayStoppedOrItWasDetached) {
    Start();
    Member publisher(m_server->Port());
    Member viewer(m_server->Port());
    ASSERT_TRUE(publisher.Join());
    ASSERT_TRUE(viewer.Join());
    publisher.client.GetVideoDevice()->SetFrameRate(30);
    publisher.client.InitMedia(false, true, true, false, nullptr, 0, 1);
    publisher.client.PublishVideo(publisher.Camera(), 0, 0);
    ASSERT_TRUE(publisher.sink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Success"));

    // Both passes play the same running publisher into a new window, so the second also shows that
    // a play can be started again after a stop.
    for (bool detach : {false, true}) {
        SCOPED_TRACE(detach ? "detached" : "stopped");
        auto window = std::make_unique<RecordingWindow>();
        viewer.client.PlayVideo(int(publisher.id), publisher.Camera(), window.get(), 0, 0, false);
        // Waiting for three frames makes sure the player is in full flow when it is cut off;
        // stopping a play that had not drawn yet would prove little.
        ASSERT_TRUE(window->WaitUntil([](const RecordingWindow::Seen& w) { return w.numbers.size() >= 3; }));
        if (detach)
            viewer.client.DetachWindow(window.get());
        else
            viewer.client.StopVideo(int(publisher.id), publisher.Camera(), 0);
        // Deleted at once: under ASan a late frame is a use after free.
        window.reset();
        // At 30 frames a second this is about six frame times, enough for a frame still on its way
        // to hit the deleted window.
        std::this_thread::sleep_for(200ms);
    }
    // The last pass only detached the window and never called StopVideo, so a rate of 0 shows that
    // detaching ends the play itself and not just the drawing.
    EXPECT_EQ(viewer.client.GetReceiveBitrate(int(publisher.id), 0), 0) << "a play without a window stops";
}

TEST_F(MediaClientStreamTest, ForeignNamesAndTheDesktopAreRefused) {
    Start();
    Member alice(m_server->Port());
    Member bob(m_server->Port());
    ASSERT_TRUE(alice.Join());
    ASSERT_TRUE(bob.Join());
    alice.client.PublishVideo(bob.Camera(), 0, 0);
    ASSERT_TRUE(alice.sink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Failed"));
    alice.client.PublishVideo(alice.Camera(10000), 10000, 0);
    // One failure is already recorded from the attempt on bob's name, so the wait asks for two.
    // The trailing number of the status, 0 or 10000, tells the attempts apart.
    ASSERT_TRUE(alice.sink.WaitForCount(2, Kind::StreamStatus, "NetConnection.PublishVideo.Failed"));
    EXPECT_EQ(alice.Statuses(), (std::vector<std::string>{"NetConnection.PublishVideo.Failed 0 0",
                                                           "NetConnection.PublishVideo.Failed 0 10000"}));
}

TEST_F(MediaClientStreamTest, FfprobeReadsTheClientsCameraAndTheClientPlaysFfmpeg) {
    // Open media is switched on because ffprobe and ffmpeg connect with a bare URL and never join
    // the meeting as a Member does.
    Start(true);
    Member publisher(m_server->Port());
    ASSERT_TRUE(publisher.Join());
    publisher.client.GetVideoDevice()->SetVideoSize(4);
    publisher.client.InitMedia(false, true, true, true, nullptr, 0, 1);
    publisher.client.PublishVideo(publisher.Camera(), 0, 0);
    ASSERT_TRUE(publisher.sink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Success"));
    const QString base = QStringLiteral("rtmp://127.0.0.1:%1/1001/").arg(m_server->Port());

    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_name,width,height,profile"), QStringLiteral("-of"), QStringLiteral("json"),
                   base + QString::fromStdString(publisher.Camera())});
    ASSERT_TRUE(ffprobe.waitForFinished(60000));
    // If ffprobe reports no stream, at(0) yields an undefined value and then an empty object, so
    // the checks below fail with readable values instead of crashing.
    const QJsonObject stream = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
                                   .object()
                                   .value(QStringLiteral("streams"))
                                   .toArray()
                                   .at(0)
                                   .toObject();
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString().toStdString(), "h264");
    EXPECT_EQ(stream.value(QStringLiteral("width")).toInt(), 640);
    EXPECT_EQ(stream.value(QStringLiteral("height")).toInt(), 480);
    EXPECT_EQ(stream.value(QStringLiteral("profile")).toString().toStdString(), "Constrained Baseline");

    // ffmpeg publishes FLV1 under a participant's name nobody uses; the client plays it.
    // The window outlives the client, whose player thread draws into it.
    RecordingWindow video;
    Member viewer(m_server->Port());
    ASSERT_TRUE(viewer.Join());
    // Again the play comes first; ffmpeg starts publishing under the same name afterwards.
    viewer.client.PlayVideo(999, "liveV999-0", &video, 0, 0, false);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // The -re option paces the clip in real time: 3 seconds at 10 frames a second give 30 frames,
    // of which the test needs 5. Without it the whole clip would be sent in a burst.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc=size=176x144:rate=10"), QStringLiteral("-t"),
                  QStringLiteral("3"), QStringLiteral("-c:v"), QStringLiteral("flv"), QStringLiteral("-f"),
                  QStringLiteral("flv"), base + QStringLiteral("liveV999-0")});
    ASSERT_TRUE(ffmpeg.waitForStarted(5000));
    // The picture is ffmpeg's own test source and not the client's pattern, so frames are only
    // counted and their order is not checked.
    EXPECT_TRUE(video.WaitUntil([](const RecordingWindow::Seen& w) { return w.numbers.size() >= 5; }));
    EXPECT_EQ(video.Snapshot().width, 176);
    ASSERT_TRUE(viewer.sink.WaitFor(Kind::StreamStatus, "NetConnection.PlayVideo.Success"));
    // Lets ffmpeg end by itself, since destroying a running QProcess kills it. The result does not
    // matter to the test.
    ffmpeg.waitForFinished(60000);
}

TEST_F(MediaClientStreamTest, NginxRtmpRelaysOneClientToAnotherAndToFfprobe) {
    NginxRtmpFixture nginx;
    // Start reports failure as port 0. The fixture's own Start is not called here, so TearDown
    // resets an empty pointer.
    const uint16_t port = nginx.Start();
    ASSERT_NE(port, 0) << "nginx with the RTMP module did not start";
    AMFVariant live = AMFVariant::MakeObject();
    live["app"] = "live";
    ConnectInfo info = AMFVariant::MakeObject();
    info["serverip"] = "127.0.0.1";
    info["serverTcpPort"] = std::to_string(port);

    // nginx-rtmp gives every stream of a connection the same id, so each
    // connection carries one stream there: camera, microphone and player
    // are three clients.
    RecordingSink cameraSink, microphoneSink, viewerSink;
    // The window outlives the clients, whose player thread draws into it.
    RecordingWindow video;
    RtmpMediaClient camera, microphone, viewer;
    // Pairs each client with its sink so that one loop can set them up and another take them down.
    // The sinks are declared before the clients and therefore outlive them.
    const std::pair<RtmpMediaClient*, RecordingSink*> clients[] = {
        {&camera, &cameraSink}, {&microphone, &microphoneSink}, {&viewer, &viewerSink}};
    for (const auto& [client, sink] : clients) {
        client->SetEventSink(sink);
        client->Initialize();
        client->Connect(live, info);
        ASSERT_EQ(sink->WaitFor(Kind::ConnectStatus)->name, "NetConnection.Connect.Success");
        client->InitMedia(false, true, true, true, nullptr, 0, 1);
    }
    camera.GetVideoDevice()->SetFrameRate(15);
    camera.GetVideoDevice()->SetVideoSize(4);
    camera.PublishVideo("liveV7-0", 0, 0);
    ASSERT_TRUE(cameraSink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Success"));
    // Selects the generated tone, so the audio stream does not depend on a real microphone.
    microphone.GetAudioDevice()->SelectInput(AudioInput::kTestTone);
    microphone.PublishAudio("liveA7", 0);

    viewer.PlayVideo(7, "liveV7-0", &video, 0, 0, false);
    ASSERT_TRUE(viewerSink.WaitFor(Kind::StreamStatus, "NetConnection.PlayVideo.Success"));
    ASSERT_TRUE(video.WaitUntil([](const RecordingWindow::Seen& w) { return w.numbers.size() >= 10; }));
    {
        const RecordingWindow::Seen seen = video.Snapshot();
        EXPECT_TRUE(InOrder(seen.numbers));
        EXPECT_EQ(seen.width, 640);
    }

    const QString base = QStringLiteral("rtmp://127.0.0.1:%1/live/").arg(port);
    // The audio publish is not waited for above; finding a speex stream under its name is what
    // proves it reached nginx.
    for (const auto& [name, codec] : {std::pair{"liveV7-0", "h264"}, std::pair{"liveA7", "speex"}}) {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                       QStringLiteral("stream=codec_name"), QStringLiteral("-of"), QStringLiteral("json"),
                       base + QString::fromLatin1(name)});
        ASSERT_TRUE(ffprobe.waitForFinished(60000));
        const QJsonArray streams =
            QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
        ASSERT_FALSE(streams.isEmpty()) << name;
        EXPECT_EQ(streams.at(0).toObject().value(QStringLiteral("codec_name")).toString().toStdString(), codec);
    }
    viewer.StopVideo(7, "liveV7-0", 0);
    for (const auto& [client, sink] : clients) {
        client->Close(0);
        client->SetEventSink(nullptr);
    }
}

TEST(MediaClientCameras, SeveralCameraModeCapturesCameraIOfTheListAtItsOwnSize) {
    RtmpMediaClient client;
    client.Initialize();
    // The test pattern's own size in several-camera mode: 160 x 120; the device's is 320 x 240.
    client.ApplyVideoSettings(0, 30, 0, TestPatternCamera::kName, 0);
    // Gives the device a size different from the pattern's own, so that a 160 x 120 preview can
    // only come from the several-camera path.
    client.GetVideoDevice()->SetVideoSize(2);
    client.InitMedia(true, true, true, true, nullptr, 0, 1);
    AMFVariant cameras;
    // The order matters: the missing camera takes index 0 and the pattern index 1. A client that
    // skipped absent cameras would shift the pattern to index 0 and fail the checks below.
    for (const char* name : {"No Such Camera", TestPatternCamera::kName}) {
        AMFVariant camera = AMFVariant::MakeObject();
        camera["DeviceName"] = name;
        cameras.PushToArray(camera);
    }
    client.SetCameraList(cameras, 0);

    RecordingWindow second, first, third;
    client.StartLocalPreview(&second, 1, 0);
    client.StartLocalPreview(&first, 0, 0);
    client.StartLocalPreview(&third, 2, 0);
    // All three previews are running by now, so the time taken by five frames of camera 1 also
    // gives the other two a chance to draw wrongly.
    ASSERT_TRUE(second.WaitUntil([](const RecordingWindow::Seen& w) { return w.numbers.size() >= 5; }));
    EXPECT_EQ(second.Snapshot().width, 160);
    EXPECT_EQ(second.Snapshot().height, 120);
    EXPECT_EQ(first.FrameCount(), 0u) << "camera 0 of the list is not on this machine";
    EXPECT_EQ(third.FrameCount(), 0u) << "the list has no camera 2";
    // The index is the second argument here, but comes right after the window in
    // StartLocalPreview. The windows are declared after the client and are destroyed first, so the
    // previews have to end before the scope does.
    for (int index : {0, 1, 2}) client.StopLocalPreview(0, index);
}

namespace {
// Keeps the last picture handed to it.
class PictureWindow final : public IMediaWindow {
public:
    // Called on the client's preview thread while the test thread reads through Next, hence the
    // lock. Rows are copied one by one to drop padding: stride is in bytes and a pixel takes 4, so
    // pixel (x, y) always ends up at y * width + x.
    void PresentVideoFrame(const uint32_t* pixels, int width, int height, int stride) override {
        std::lock_guard lock(m_mutex);
        m_pixels.clear();
        for (int y = 0; y < height; ++y)
            m_pixels.insert(m_pixels.end(), pixels + size_t(y) * size_t(stride / 4), pixels + size_t(y) * size_t(stride / 4) + width);
        ++m_count;
        m_changed.notify_all();
    }
    // Leaves the pixels alone, so the last picture can still be read after a clear.
    void ClearVideo() override {}
    void PostWindowMessage(uint32_t, uintptr_t, intptr_t) override {}
    // The picture after `more` further ones arrived.
    std::vector<uint32_t> Next(int more = 2) {
        std::unique_lock lock(m_mutex);
        // Counting further pictures skips those already under way with the old settings: at count
        // 7, more = 3 waits for the tenth. The target is taken under the lock, so no picture slips
        // in between.
        const uint64_t target = m_count + uint64_t(more);
        // After 10 seconds without enough pictures, the latest one is returned anyway, or an empty
        // vector if none ever came; the size check on the first picture covers that case before
        // any pixel is read.
        m_changed.wait_for(lock, 10s, [&] { return m_count >= target; });
        return m_pixels;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<uint32_t> m_pixels;
    uint64_t m_count = 0;
};
} // namespace

TEST(MediaClientOwnPicture, FiltersAndCaptionsReachThePreview) {
    // The window outlives the client, whose preview thread draws into it.
    PictureWindow preview;
    RtmpMediaClient client;
    client.Initialize();
    client.GetVideoDevice()->SetFrameRate(30);
    client.GetVideoDevice()->SetVideoSize(2); // 320 x 240
    client.StartLocalPreview(&preview, 0, 0);
    const std::vector<uint32_t> plain = preview.Next();
    ASSERT_EQ(plain.size(), 320u * 240u);
    // Index 10 * 320 + 300 is the pixel at x 300, y 10. The mask drops the top byte, which is not
    // part of the colour.
    EXPECT_EQ(plain[10 * 320 + 300] & 0xFFFFFF, 0u) << "the black bar";

    client.EnableVideoFilter(2, 0); // negative
    EXPECT_EQ(preview.Next(3)[10 * 320 + 300] & 0xFFFFFF, 0xFFFFFFu);
    client.EnableVideoFilter(99, 0); // ignored
    client.DisableVideoFilter(2, 0);
    // Black again means both that filter 2 is off and that the unknown number 99 left no effect
    // behind.
    EXPECT_EQ(preview.Next(3)[10 * 320 + 300] & 0xFFFFFF, 0u);

    // A red band over the top tenth (COLORREF 0x0000FF), nothing below it.
    client.ShowTopCaption(3, false, false, false, false, 40, 0xFFFFFF, "DejaVu Sans", "", false, 0x0000FF, 10, 100);
    // A tenth of 240 rows is 24, so row 5 lies inside the band and row 40 below it. COLORREF keeps
    // red in the low byte while the pixels keep it in the third, so 0x0000FF must arrive as
    // 0xFF0000.
    std::vector<uint32_t> shown = preview.Next(3);
    EXPECT_EQ(shown[5 * 320 + 300] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown[40 * 320 + 300] & 0xFFFFFF, 0u);
    client.HideTopCaption();
    shown = preview.Next(3);
    EXPECT_EQ(shown[5 * 320 + 300] & 0xFFFFFF, 0u) << "hiding restores the picture";
    client.StopLocalPreview(0, 0);
}
