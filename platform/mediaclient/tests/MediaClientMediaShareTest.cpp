#include "MeetingServerThread.h"
#include "StreamMember.h"
#include "TempDir.h"

#include "CRtmpVideoDevice.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// A media file shared from one client reaches another as the sharer's camera
// stream, in the file's colours, with its length and position reported.
namespace {

// Keeps the centre pixel of the last picture it was handed.
class CentreWindow final : public IMediaWindow {
public:
    void PresentVideoFrame(const uint32_t* pixels, int width, int height, int stride) override {
        std::lock_guard lock(m_mutex);
        m_centre = pixels[size_t(height / 2) * size_t(stride / 4) + size_t(width / 2)] & 0xFFFFFFu;
        m_changed.notify_all();
    }
    void ClearVideo() override {}
    void PostWindowMessage(uint32_t, uintptr_t, intptr_t) override {}
    // Waits until the centre is (or, with `near` false, is no longer) within
    // `tolerance` of `rgb` in every channel.
    bool WaitForColour(uint32_t rgb, bool near = true, int tolerance = 24) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, TestTimeScale::Of(std::chrono::seconds(20)), [&] {
            return m_centre <= 0xFFFFFFu && Near(m_centre, rgb, tolerance) == near;
        });
    }
    static bool Near(uint32_t a, uint32_t b, int tolerance) {
        for (int shift : {16, 8, 0})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint32_t m_centre = 0x1000000; // nothing yet: matches no colour
};

bool MakeFile(const std::string& path, const QString& colour, int seconds) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("color=c=%1:s=320x240:r=15:d=%2").arg(colour).arg(seconds), "-pix_fmt", "yuv420p",
                  QString::fromStdString(path)});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

double Last(RecordingSink& sink, const std::string& name) {
    double value = -1;
    for (const SinkEvent& event : sink.Events())
        if (event.name == name) value = event.value.AsDouble();
    return value;
}

class MediaClientMediaShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Valid());
        m_server = std::make_unique<MeetingServerThread>(MeetingRtmpServer::Settings{},
                                                         QString::fromStdString(m_dir.File("meetingd.db").string()));
        ASSERT_TRUE(m_server->Start());
    }
    void TearDown() override { m_server.reset(); }

    TempDir m_dir{"mediaclient-mediashare-"};
    std::unique_ptr<MeetingServerThread> m_server;
};

} // namespace

TEST_F(MediaClientMediaShareTest, ASharedFileReplacesTheCameraAtTheViewerAndReportsLengthAndPosition) {
    const std::string file = m_dir.File("flat.mp4").string();
    ASSERT_TRUE(MakeFile(file, "0x2060C0", 5));

    // The window outlives the clients: the viewer's player thread draws into
    // it until the client goes.
    CentreWindow video;
    Member sharer(m_server->Port());
    Member viewer(m_server->Port());
    ASSERT_TRUE(sharer.Join());
    ASSERT_TRUE(viewer.Join());
    viewer.client.InitMedia(false, true, true, true, nullptr, 0, 1);
    sharer.Publish(0);
    ASSERT_TRUE(sharer.sink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Success"));
    viewer.client.PlayVideo(int(sharer.id), sharer.Camera(), &video, 0, 0, false);
    ASSERT_TRUE(viewer.sink.WaitFor(Kind::StreamStatus, "NetConnection.PlayVideo.Success"));

    sharer.client.StartMediaShare(file);
    ASSERT_TRUE(sharer.sink.WaitFor(Kind::Other, "OnMediaDuration"));
    EXPECT_EQ(Last(sharer.sink, "OnMediaDuration"), 5);
    EXPECT_TRUE(video.WaitForColour(0x2060C0)) << "the viewer sees the file, not the camera";

    // Paused, the position stands; a seek moves it.
    sharer.client.PauseMediaShare();
    sharer.client.PollMediaShare();
    ASSERT_TRUE(sharer.sink.WaitForCount(1, Kind::Other, "OnMediaPosition"));
    const double paused = Last(sharer.sink, "OnMediaPosition");
    EXPECT_GE(paused, 0);
    EXPECT_LE(paused, 2);
    sharer.client.SeekMediaShare(4);
    sharer.client.PollMediaShare();
    ASSERT_TRUE(sharer.sink.WaitForCount(2, Kind::Other, "OnMediaPosition"));
    EXPECT_EQ(Last(sharer.sink, "OnMediaPosition"), 4);
    // A seek beyond the end stops at the end.
    sharer.client.SeekMediaShare(600);
    sharer.client.PollMediaShare();
    ASSERT_TRUE(sharer.sink.WaitForCount(3, Kind::Other, "OnMediaPosition"));
    EXPECT_EQ(Last(sharer.sink, "OnMediaPosition"), 5);

    // Stopped: the camera comes back and polling reports nothing.
    sharer.client.StopMediaShare();
    EXPECT_TRUE(video.WaitForColour(0x2060C0, false)) << "the camera's picture again";
    sharer.client.PollMediaShare();
    // A file without pictures is refused with length 0; its report comes
    // after anything the poll would have sent, on the same queue.
    const std::string text = m_dir.File("notes.txt").string();
    FILE* notes = std::fopen(text.c_str(), "w");
    ASSERT_NE(notes, nullptr);
    std::fputs("not a video\n", notes);
    std::fclose(notes);
    sharer.client.StartMediaShare(text);
    ASSERT_TRUE(sharer.sink.WaitForCount(2, Kind::Other, "OnMediaDuration"));
    EXPECT_EQ(Last(sharer.sink, "OnMediaDuration"), 0);
    EXPECT_EQ(sharer.sink.Count(Kind::Other, "OnMediaPosition"), 3u);
    sharer.client.PollMediaShare();
    sharer.client.SeekMediaShare(1); // nothing shared: ignored
    EXPECT_EQ(sharer.sink.Count(Kind::Other, "OnMediaPosition"), 3u);
}

TEST_F(MediaClientMediaShareTest, AFilePlayedToItsEndGivesTheStreamBackToTheCamera) {
    const std::string file = m_dir.File("short.mp4").string();
    ASSERT_TRUE(MakeFile(file, "0xC02060", 2));
    CentreWindow video;
    Member sharer(m_server->Port());
    Member viewer(m_server->Port());
    ASSERT_TRUE(sharer.Join());
    ASSERT_TRUE(viewer.Join());
    viewer.client.InitMedia(false, true, true, true, nullptr, 0, 1);
    sharer.Publish(0);
    ASSERT_TRUE(sharer.sink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Success"));
    viewer.client.PlayVideo(int(sharer.id), sharer.Camera(), &video, 0, 0, false);
    ASSERT_TRUE(viewer.sink.WaitFor(Kind::StreamStatus, "NetConnection.PlayVideo.Success"));
    sharer.client.StartMediaShare(file);
    ASSERT_TRUE(sharer.sink.WaitFor(Kind::Other, "OnMediaDuration"));
    ASSERT_TRUE(video.WaitForColour(0xC02060));

    // The panel polls every second; before the end the length is never reported.
    size_t polls = 0;
    double position = -1;
    while (position < 2 && polls < 40) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        sharer.client.PollMediaShare();
        ASSERT_TRUE(sharer.sink.WaitForCount(++polls, Kind::Other, "OnMediaPosition"));
        position = Last(sharer.sink, "OnMediaPosition");
        EXPECT_LE(position, 2);
    }
    EXPECT_EQ(position, 2) << "the end is reported as the whole length";
    EXPECT_TRUE(video.WaitForColour(0xC02060, false)) << "the viewer is left with the file's last picture";
    // The share is over: polling reports nothing more.
    sharer.client.PollMediaShare();
    sharer.client.SeekMediaShare(0);
    EXPECT_EQ(sharer.sink.Count(Kind::Other, "OnMediaPosition"), polls);
}

// Files that cannot be played: nothing is shared, the start says so, and the
// viewer goes on seeing the camera.
TEST_F(MediaClientMediaShareTest, AFileThatCannotBePlayedIsRefusedAndTheCameraStays) {
    const std::string whole = m_dir.File("whole.mp4").string();
    ASSERT_TRUE(MakeFile(whole, "0xC02060", 2));
    std::vector<std::string> files;
    {
        // Empty.
        files.push_back(m_dir.File("empty.mp4").string());
        FILE* empty = std::fopen(files.back().c_str(), "w");
        ASSERT_NE(empty, nullptr);
        std::fclose(empty);
        // 2 GB of nothing, as a sparse file.
        files.push_back(m_dir.File("sparse.mp4").string());
        FILE* sparse = std::fopen(files.back().c_str(), "w");
        ASSERT_NE(sparse, nullptr);
        std::fclose(sparse);
        ASSERT_EQ(::truncate(files.back().c_str(), off_t(2) << 30), 0);
        // An mp4 cut before its index ("moov atom not found").
        files.push_back(m_dir.File("cut.mp4").string());
        FILE* in = std::fopen(whole.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::string bytes(1 << 20, '\0');
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in) / 2);
        std::fclose(in);
        // ffmpeg writes the index after the pictures: the first half has none.
        ASSERT_EQ(bytes.find("moov"), std::string::npos) << "the index comes first";
        FILE* cut = std::fopen(files.back().c_str(), "wb");
        ASSERT_NE(cut, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), cut);
        std::fclose(cut);
    }

    CentreWindow video;
    Member sharer(m_server->Port());
    Member viewer(m_server->Port());
    ASSERT_TRUE(sharer.Join());
    ASSERT_TRUE(viewer.Join());
    viewer.client.InitMedia(false, true, true, true, nullptr, 0, 1);
    sharer.Publish(0);
    ASSERT_TRUE(sharer.sink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Success"));
    viewer.client.PlayVideo(int(sharer.id), sharer.Camera(), &video, 0, 0, false);
    ASSERT_TRUE(viewer.sink.WaitFor(Kind::StreamStatus, "NetConnection.PlayVideo.Success"));
    ASSERT_TRUE(video.WaitForColour(0xC02060, false)) << "no camera picture";

    size_t reports = 0;
    for (const std::string& file : files) {
        EXPECT_FALSE(sharer.client.StartMediaShare(file)) << file;
        ASSERT_TRUE(sharer.sink.WaitForCount(++reports, Kind::Other, "OnMediaDuration")) << file;
        EXPECT_EQ(Last(sharer.sink, "OnMediaDuration"), 0) << file;
        sharer.client.PollMediaShare();
    }
    EXPECT_EQ(sharer.sink.Count(Kind::Other, "OnMediaPosition"), 0u) << "nothing is shared";
    // The whole file still plays, and replaces the camera.
    EXPECT_TRUE(sharer.client.StartMediaShare(whole));
    EXPECT_TRUE(video.WaitForColour(0xC02060)) << "the viewer never saw the playable file";
}
