/*
 * Makes local recordings into a temporary folder and judges them by what ffprobe and ffmpeg read
 * back. One test uses a lone client to check refusals and the picture; the other runs a meeting
 * server with two members, sends a tone from one and looks for it in the other's file. The helpers
 * return nothing when a tool fails to start or finish in time, which the checks on a finished
 * recording then report as a failure.
 */
#include "MeetingServerThread.h"
#include "RtmpMediaClient.h"
#include "StreamMember.h"
#include "TempDir.h"
#include "ToneMeter.h"

#include "AudioFormat.h"
#include "AudioInput.h"
#include "CRtmpAudioDevice.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

// Local recording through libWistan.so: the display's picture and the
// meeting's sound into the picked file, which ffprobe and ffmpeg read.
namespace {

// Gives one line per stream, such as "video,1280,720" for a picture; a sound stream has no size,
// so its line holds just the type.
std::string Probe(const std::string& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_type,width,height", "-of",
                                              "csv=p=0", QString::fromStdString(path)});
    if (!ffprobe.waitForFinished(30000)) return {};
    return ffprobe.readAllStandardOutput().trimmed().toStdString();
}

// The file's sound as the client's format, from `from` seconds on.
std::vector<int16_t> Sound(const std::string& path, double from) {
    QProcess ffmpeg;
    // Decodes to raw 16-bit mono at 16000 Hz on standard output, so one second is 16000 samples or
    // 32000 bytes.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-ss", QString::number(from), "-i",
                                            QString::fromStdString(path), "-vn", "-ac", "1", "-ar", "16000", "-f",
                                            "s16le", "-"});
    if (!ffmpeg.waitForFinished(30000)) return {};
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    // Rounds down to whole samples: 5 bytes give 2 samples, and the odd byte is left out.
    std::vector<int16_t> samples(size_t(pcm.size()) / 2);
    if (!samples.empty()) std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    return samples;
}

} // namespace

TEST(MediaClientLocalRecording, RefusesBadArgumentsThenRecordsTheScreenIntoThePickedFile) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (Xvfb)";
    TempDir dir("mediaclient-localrecord-");
    ASSERT_TRUE(dir.Valid());
    const std::string folder = dir.File("").string();
    RtmpMediaClient client;

    // Each refusal says why, before anything is loaded or opened.
    struct Case {
        // `what` labels a failed case; `reason` is the part of the refusal text that must appear.
        const char* what;
        int fluency;
        int clarity;
        std::string folder;
        std::string name;
        const char* reason;
    };
    // Each case spoils a single argument, so the refusal can't come from another one. The numbers
    // 0, 101 and 13 lie just outside their ranges.
    const Case refused[] = {
        {"no frames", 0, 6, folder, "a.asf", "frame rate 0 outside 1..100"},
        {"too many frames", 101, 6, folder, "a.asf", "frame rate 101 outside 1..100"},
        {"quality out of range", 10, 13, folder, "a.asf", "quality 13 outside 1..12"},
        {"no name", 10, 6, folder, "", "not a file name"},
        {"a name that leaves the folder", 10, 6, folder, "../a.asf", "not a file name"},
        {"a missing folder", 10, 6, folder + "/missing", "a.asf", "no folder"},
        {"no folder", 10, 6, "", "a.asf", "no folder"},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(client.StartLocalRecording(c.fluency, c.clarity, c.folder, c.name)) << c.what;
        EXPECT_NE(client.LocalRecordingRefusal().find(c.reason), std::string::npos)
            << c.what << ": " << client.LocalRecordingRefusal();
    }
    client.StopLocalRecording(); // nothing runs: no effect

    ASSERT_TRUE(client.StartLocalRecording(10, 6, folder, "meeting.asf")) << client.LocalRecordingRefusal();
    // A successful start clears the reason left by the last refused one.
    EXPECT_EQ(client.LocalRecordingRefusal(), "");
    // The refused second start must also leave the first running, as the file check below shows.
    EXPECT_FALSE(client.StartLocalRecording(10, 6, folder, "second.asf")) << "one recording at a time";
    EXPECT_EQ(client.LocalRecordingRefusal(), "a recording runs already");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    client.StopLocalRecording();
    const std::string file = (std::filesystem::path(folder) / "meeting.asf").string();
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    // Searching backwards from position 0 can match only at the start, so the first stream listed
    // must be the picture.
    EXPECT_EQ(Probe(file).rfind("video,", 0), 0u) << Probe(file);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "second.asf"));
}

// The recording holds the meeting's sound: another participant's tone, played
// here into the null device, is in the file's audio stream.
TEST(MediaClientLocalRecording, TheRecordingHoldsTheSoundPlayedInTheMeeting) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (Xvfb)";
    TempDir dir("mediaclient-localrecord-sound-");
    ASSERT_TRUE(dir.Valid());
    // The database lies in the temporary folder. Locals are destroyed in reverse order, so the
    // members go first, then the server, then the folder.
    MeetingServerThread server(MeetingRtmpServer::Settings{}, QString::fromStdString(dir.File("meetingd.db").string()));
    ASSERT_TRUE(server.Start());
    Member speaker(server.Port());
    Member recorder(server.Port());
    ASSERT_TRUE(speaker.Join());
    ASSERT_TRUE(recorder.Join());
    ASSERT_TRUE(speaker.client.GetAudioDevice()->SelectInput(AudioInput::kTestTone));
    ASSERT_TRUE(recorder.client.GetAudioDevice()->SelectOutput("null"));
    // The recording takes the meeting, not what the speaker's volume lets through.
    recorder.client.GetAudioDevice()->MuteSpeaker(true);
    speaker.client.InitMedia(false, true, true, true, nullptr, 0, 1);
    recorder.client.InitMedia(false, true, true, true, nullptr, 0, 1);
    // Player and publisher must use the same stream name: id 7 gives "liveA7". The player asks for
    // it before it is published.
    const std::string audio = "liveA" + std::to_string(speaker.id);
    recorder.client.PlayAudio(int(speaker.id), audio, "", false);
    speaker.client.PublishAudio(audio, 0);
    // Ten level reports at the speaker show that its sound is running before the recording starts.
    ASSERT_TRUE(speaker.sink.WaitForCount(10, Kind::Other, "OnAudioLevel"));

    const std::string folder = dir.File("").string();
    ASSERT_TRUE(recorder.client.StartLocalRecording(10, 6, folder, "meeting.asf"));
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    recorder.client.StopLocalRecording();
    const std::string file = (std::filesystem::path(folder) / "meeting.asf").string();
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    // Looks for both types anywhere in the text, so the order of the streams doesn't matter.
    const std::string streams = Probe(file);
    EXPECT_NE(streams.find("video,"), std::string::npos) << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << streams;

    // The first moments fill the buffers; the rest is the tone.
    const std::vector<int16_t> sound = Sound(file, 1.0);
    // Three seconds recorded less the one skipped leave about two; asking for more than one allows
    // for a slow start.
    ASSERT_GT(sound.size(), AudioFormat::SamplesOfMs(1000)) << streams;
    // The share checks the pitch and the RMS the loudness, so neither loud noise nor a barely
    // audible tone passes.
    EXPECT_GT(ToneShare(sound, AudioInput::kTestToneHz, AudioFormat::kSampleRate), 0.6);
    EXPECT_GT(Rms(sound), 2000);
    speaker.client.UnpublishAudio(audio, 0);
    recorder.client.StopAudio(int(speaker.id), audio);
}
