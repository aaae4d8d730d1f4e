#include "RtmpMediaClient.h"
#include "TempDir.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

// Local recording through libWistan.so: the display's picture into the
// picked file, which ffprobe reads as video.
namespace {

std::string Probe(const std::string& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_type,width,height", "-of",
                                              "csv=p=0", QString::fromStdString(path)});
    if (!ffprobe.waitForFinished(30000)) return {};
    return ffprobe.readAllStandardOutput().trimmed().toStdString();
}

} // namespace

TEST(MediaClientLocalRecording, RefusesBadArgumentsThenRecordsTheScreenIntoThePickedFile) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (Xvfb)";
    TempDir dir("mediaclient-localrecord-");
    ASSERT_TRUE(dir.Valid());
    const std::string folder = dir.File("").string();
    RtmpMediaClient client;

    struct Case {
        const char* what;
        int fluency;
        int clarity;
        std::string folder;
        std::string name;
    };
    const Case refused[] = {
        {"no frames", 0, 6, folder, "a.asf"},
        {"too many frames", 101, 6, folder, "a.asf"},
        {"quality out of range", 10, 13, folder, "a.asf"},
        {"no name", 10, 6, folder, ""},
        {"a name that leaves the folder", 10, 6, folder, "../a.asf"},
        {"a missing folder", 10, 6, folder + "/missing", "a.asf"},
    };
    for (const Case& c : refused) EXPECT_FALSE(client.StartLocalRecording(c.fluency, c.clarity, c.folder, c.name)) << c.what;
    client.StopLocalRecording(); // nothing runs: no effect

    ASSERT_TRUE(client.StartLocalRecording(10, 6, folder, "meeting.asf"));
    EXPECT_FALSE(client.StartLocalRecording(10, 6, folder, "second.asf")) << "one recording at a time";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    client.StopLocalRecording();
    const std::string file = (std::filesystem::path(folder) / "meeting.asf").string();
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(Probe(file).rfind("video,", 0), 0u) << Probe(file);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "second.asf"));
}
