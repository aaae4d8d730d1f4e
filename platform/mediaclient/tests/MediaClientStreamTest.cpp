#include "MeetingServerThread.h"
#include "RecordingSink.h"
#include "RtmpMediaClient.h"
#include "TempDir.h"
#include "TestParticipant.h"

#include "CRtmpVideoDevice.h"
#include "IMediaWindow.h"
#include "TestPatternCamera.h"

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

using Kind = SinkEvent::Kind;
using namespace std::chrono_literals;

// A window that keeps what the client hands it: the frame numbers read from
// the counter strip, the last size, and the posted messages.
class RecordingWindow final : public IMediaWindow {
public:
    void PresentVideoFrame(const uint32_t* pixels, int width, int height, int stride) override {
        std::lock_guard lock(m_mutex);
        numbers.push_back(TestPatternCamera::ReadFrameNumber(pixels, width, height, stride));
        this->width = width;
        this->height = height;
        m_changed.notify_all();
    }
    void ClearVideo() override {
        std::lock_guard lock(m_mutex);
        ++clears;
        m_changed.notify_all();
    }
    void PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        std::lock_guard lock(m_mutex);
        messages.push_back({message, wParam, lParam});
        m_changed.notify_all();
    }
    template <typename Condition>
    bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = 20s) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return condition(*this); });
    }
    size_t FrameCount() {
        std::lock_guard lock(m_mutex);
        return numbers.size();
    }

    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<int64_t> numbers;
    int width = 0;
    int height = 0;
    int clears = 0;
    std::vector<Message> messages;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// One client of the meeting, joined and admitted.
struct Member {
    explicit Member(uint16_t port) {
        client.SetEventSink(&sink);
        ConnectInfo info = AMFVariant::MakeObject();
        info["serverip"] = "127.0.0.1";
        info["serverTcpPort"] = std::to_string(port);
        info["meetingID"] = "1001";
        AMFVariant param = AMFVariant::MakeObject();
        param["m_NickName"] = "member";
        info["meetingParam"] = param;
        client.Initialize();
        client.Connect(AMFVariant(), info);
    }
    ~Member() {
        client.Close(0);
        client.SetEventSink(nullptr);
    }
    bool Join() {
        const auto status = sink.WaitFor(Kind::ConnectStatus);
        if (!status || status->name != "NetConnection.Connect.Success") return false;
        client.Call("ServerFunc_EnablePresence", CallParameters({}));
        const auto presence = sink.WaitFor(Kind::Invoke, "ClientFunc_EnablePresence");
        if (!presence) return false;
        id = presence->value["invoke"]["parameters"][1]["m_MeetBuddyID"].AsUInt();
        return sink.WaitFor(Kind::Invoke, "Remote_MsgList").has_value();
    }
    std::string Camera(int index = 0) const { return "liveV" + std::to_string(id) + "-" + std::to_string(index); }
    // The stream statuses in order, as "code user index".
    std::vector<std::string> Statuses() const {
        std::vector<std::string> out;
        for (const auto& event : sink.Events())
            if (event.kind == Kind::StreamStatus)
                out.push_back(event.name + " " + std::to_string(event.value["user"].AsInt()) + " " +
                              std::to_string(event.value["index"].AsInt()));
        return out;
    }

    RecordingSink sink;
    RtmpMediaClient client;
    uint32_t id = 0;
};

bool InOrder(const std::vector<int64_t>& numbers) {
    for (size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] <= numbers[i - 1]) return false;
    return true;
}

class MediaClientStreamTest : public ::testing::Test {
protected:
    void Start(bool openMedia = false) {
        ASSERT_TRUE(m_dir.Valid());
        MeetingRtmpServer::Settings settings;
        settings.media.openMedia = openMedia;
        m_server = std::make_unique<MeetingServerThread>(settings,
                                                         QString::fromStdString(m_dir.File("meetingd.db").string()));
        ASSERT_TRUE(m_server->Start());
    }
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

    viewer.client.PlayVideo(int(publisher.id), publisher.Camera(), &video, 0, 0, false);
    publisher.client.PublishVideo(publisher.Camera(), 0, 0);
    ASSERT_TRUE(publisher.sink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Success"));
    ASSERT_TRUE(viewer.sink.WaitFor(Kind::StreamStatus, "NetConnection.PlayVideo.Success"));
    ASSERT_TRUE(video.WaitUntil([](RecordingWindow& w) { return w.numbers.size() >= 10; }));
    {
        const std::vector<int64_t> numbers = video.numbers;
        EXPECT_TRUE(InOrder(numbers)) << "counters in order";
        EXPECT_EQ(video.width, 320);
        EXPECT_EQ(video.height, 240);
    }

    // The window shrinks: the picture keeps its aspect inside it.
    viewer.client.ResizeVideo(int(publisher.id), 200, 100, false, 0);
    ASSERT_TRUE(video.WaitUntil([](RecordingWindow& w) { return w.height == 100; }));
    EXPECT_EQ(video.width, 132);
    // The publisher changes its size mid-stream.
    viewer.client.ResizeVideo(int(publisher.id), 0, 0, false, 0);
    publisher.client.ApplyVideoSettings(4, 15, 0, "", 0);
    ASSERT_TRUE(video.WaitUntil([](RecordingWindow& w) { return w.width == 640 && w.height == 480; }));
    EXPECT_GT(viewer.client.GetReceiveBitrate(int(publisher.id), 0), 0);
    EXPECT_GT(publisher.client.GetSendBitrate(), 0);

    // The publisher stops: the viewer's main window is told to refresh that video.
    publisher.client.UnpublishVideo(publisher.Camera(), 0, 0);
    ASSERT_TRUE(mainWindow.WaitUntil([](RecordingWindow& w) { return !w.messages.empty(); }));
    EXPECT_EQ(mainWindow.messages[0].message, WM_VIDEO_WND_REFRESH);
    EXPECT_EQ(mainWindow.messages[0].wParam, publisher.id);
    EXPECT_EQ(mainWindow.messages[0].lParam, 0);
    EXPECT_GE(video.clears, 1);

    viewer.client.StopVideo(int(publisher.id), publisher.Camera(), 0);
    ASSERT_TRUE(mainWindow.WaitUntil([](RecordingWindow& w) { return w.messages.size() >= 2; }));
    ASSERT_TRUE(viewer.sink.WaitFor(Kind::StreamStatus, "NetConnection.UnPlayVideo.Success"));
    ASSERT_TRUE(publisher.sink.WaitFor(Kind::StreamStatus, "NetConnection.UnPublishVideo.Success"));
    const std::string user = std::to_string(publisher.id);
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

    for (bool detach : {false, true}) {
        SCOPED_TRACE(detach ? "detached" : "stopped");
        auto window = std::make_unique<RecordingWindow>();
        viewer.client.PlayVideo(int(publisher.id), publisher.Camera(), window.get(), 0, 0, false);
        ASSERT_TRUE(window->WaitUntil([](RecordingWindow& w) { return w.numbers.size() >= 3; }));
        if (detach)
            viewer.client.DetachWindow(window.get());
        else
            viewer.client.StopVideo(int(publisher.id), publisher.Camera(), 0);
        // Deleted at once: under ASan a late frame is a use after free.
        window.reset();
        std::this_thread::sleep_for(200ms);
    }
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
    ASSERT_TRUE(alice.sink.WaitForCount(2, Kind::StreamStatus, "NetConnection.PublishVideo.Failed"));
    EXPECT_EQ(alice.Statuses(), (std::vector<std::string>{"NetConnection.PublishVideo.Failed 0 0",
                                                           "NetConnection.PublishVideo.Failed 0 10000"}));
}

TEST_F(MediaClientStreamTest, FfprobeReadsTheClientsCameraAndTheClientPlaysFfmpeg) {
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
    Member viewer(m_server->Port());
    ASSERT_TRUE(viewer.Join());
    RecordingWindow video;
    viewer.client.PlayVideo(999, "liveV999-0", &video, 0, 0, false);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc=size=176x144:rate=10"), QStringLiteral("-t"),
                  QStringLiteral("3"), QStringLiteral("-c:v"), QStringLiteral("flv"), QStringLiteral("-f"),
                  QStringLiteral("flv"), base + QStringLiteral("liveV999-0")});
    ASSERT_TRUE(ffmpeg.waitForStarted(5000));
    EXPECT_TRUE(video.WaitUntil([](RecordingWindow& w) { return w.numbers.size() >= 5; }));
    EXPECT_EQ(video.width, 176);
    ASSERT_TRUE(viewer.sink.WaitFor(Kind::StreamStatus, "NetConnection.PlayVideo.Success"));
    ffmpeg.waitForFinished(60000);
}
