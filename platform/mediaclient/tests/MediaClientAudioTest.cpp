/*
 * Runs whole clients against a meeting server inside the test process and judges the sound by the
 * samples that reach a file. The listener's output device writes that file while the test polls
 * it, so the helpers expect it to be absent, growing or cut in the middle of a sample. All tests
 * share this one file, and it has to be removed before each measurement, or the previous recording
 * would pass for the new one. A test starts the server, joins its members and selects their
 * devices, and then publishes and plays in either order. Silence is checked by noting the file's
 * length and looking at what is added after it.
 */
#include "MeetingServerThread.h"
#include "StreamMember.h"
#include "TempDir.h"
#include "TestTimeScale.h"
#include "ToneMeter.h"

#include "AudioFormat.h"
#include "AudioInput.h"
#include "CRtmpAudioDevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Sound through the meeting server: ALSA's file plugin stands in for the
// speaker ("tofile" writes what is played to a file) and for a microphone
// ("fromfile" reads a recorded tone), defined in the .asoundrc of a HOME of
// this test's own; ffmpeg and ffprobe at the other end.
namespace {

using namespace std::chrono_literals;

// ALSA reads ~/.asoundrc when it first loads its configuration, so HOME is
// set before any test runs.
class AlsaHome {
public:
    // Records 60 seconds of tone, with the running position passed on so that the wave has no
    // breaks between frames. The configuration stream is a temporary, closed at the end of its
    // statement, so the file is complete before HOME points to it.
    AlsaHome() {
        std::ofstream tone(m_dir.File("tone.raw"), std::ios::binary);
        int16_t frame[AudioFormat::kFrameSamples];
        for (uint64_t at = 0; at < uint64_t(AudioFormat::kSampleRate) * 60; at += AudioFormat::kFrameSamples) {
            AudioInput::ToneFrame(frame, at);
            tone.write(reinterpret_cast<const char*>(frame), sizeof frame);
        }
        std::ofstream(m_dir.File(".asoundrc"))
            << "pcm.tofile { type file slave.pcm \"null\" file \"" << Played().string()
            << "\" format \"raw\" hint { show on description \"played sound to a file\" } }\n"
            << "pcm.fromfile { type file slave.pcm \"null\" file \"/dev/null\" infile \""
            << m_dir.File("tone.raw").string() << "\" format \"raw\" hint { show on description \"a recorded tone\" } }\n";
        // This changes HOME for the whole process, and the ffmpeg and ffprobe processes started
        // later inherit it.
        setenv("HOME", m_dir.Path().c_str(), 1);
    }
    std::filesystem::path Played() const { return m_dir.File("played.raw"); }

private:
    TempDir m_dir{"mediaclient-alsa-"};
};

// Built at the first call and kept until the program ends, so the directory with the tone and the
// configuration outlasts all the tests.
const AlsaHome& Home() {
    static const AlsaHome home;
    return home;
}
// Initialising this constant calls Home() as the program starts; the comma operator discards the
// result and yields true. Without it the home would first be made in SetUp.
const bool kHomeReady = (Home(), true);

// Reads the samples from index skip on. An odd last byte, as when the file is read during a write,
// is dropped: 5 bytes give 2 samples. A missing file, or a skip at or past the end, gives an empty
// vector.
std::vector<int16_t> ReadSamples(const std::filesystem::path& path, size_t skip = 0) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    if (skip >= samples.size()) return {};
    return std::vector<int16_t>(samples.begin() + std::ptrdiff_t(skip), samples.end());
}

// Waits until the played file holds `ms` more milliseconds than `from`.
bool WaitForPlayed(const std::filesystem::path& path, size_t from, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + TestTimeScale::Of(30s);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        // The error code keeps a file that does not exist yet from throwing; the loop simply tries
        // again. Sizes are in bytes and samples take two, so 500 ms more than from means from +
        // 8000 samples.
        const auto bytes = std::filesystem::file_size(path, error);
        if (!error && bytes / 2 >= from + AudioFormat::SamplesOfMs(ms)) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// What was played from 300 ms after the first loud sample on (the speaker
// plays silence until a stream starts, and codecs take a moment), once
// `ms` of it are there; empty when nothing loud came within 30 s.
std::vector<int16_t> HeardAfterOnset(const std::filesystem::path& path, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + TestTimeScale::Of(30s);
    while (std::chrono::steady_clock::now() < deadline) {
        // The file is still growing, so each round reads it again from the start and looks for the
        // onset anew.
        const std::vector<int16_t> samples = ReadSamples(path);
        const auto onset = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) > 1000; });
        // With no onset this is a position past the end, used for nothing, because the condition
        // below tests for that first. With an onset at sample 16000, from is 20800, and 1500 ms of
        // sound need a file of 44800 samples.
        const size_t from = size_t(onset - samples.begin()) + AudioFormat::SamplesOfMs(300);
        if (onset != samples.end() && samples.size() >= from + AudioFormat::SamplesOfMs(ms))
            return std::vector<int16_t>(samples.begin() + std::ptrdiff_t(from),
                                        samples.begin() + std::ptrdiff_t(from + AudioFormat::SamplesOfMs(ms)));
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

// Marks the present end of the file for a later WaitForPlayed or ReadSamples; a file that is not
// there yet counts as 0.
size_t PlayedSamples(const std::filesystem::path& path) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    return error ? 0 : size_t(bytes / 2);
}

class MediaClientAudioTest : public ::testing::Test {
protected:
    // Removes what an earlier test played, whose loud samples would otherwise be taken for this
    // test's onset. Removing a file that does not exist is no error.
    void SetUp() override {
        ASSERT_TRUE(kHomeReady);
        std::filesystem::remove(Home().Played());
    }
    // Each test calls this itself, because the settings must be complete before the server starts.
    // The test whose streams ffmpeg and ffprobe open by address passes true. The database lies in
    // the fixture's own directory, so each test begins with a new one.
    void Start(bool openMedia = false) {
        ASSERT_TRUE(m_dir.Valid());
        MeetingRtmpServer::Settings settings;
        settings.media.openMedia = openMedia;
        m_server = std::make_unique<MeetingServerThread>(settings,
                                                         QString::fromStdString(m_dir.File("meetingd.db").string()));
        ASSERT_TRUE(m_server->Start());
    }
    // The members are locals of the test bodies, so they are gone before the server stops.
    void TearDown() override { m_server.reset(); }
    // The stream name is built from the member's id, so publisher and listener arrive at the same
    // one: id 7 gives liveA7.
    static std::string Audio(const Member& member) { return "liveA" + std::to_string(member.id); }

    TempDir m_dir{"mediaclient-audio-"};
    std::unique_ptr<MeetingServerThread> m_server;
};

} // namespace

TEST_F(MediaClientAudioTest, TheToneIsHeardThroughTheMeetingInBothAudioModes) {
    Start();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 1 ? "AAC" : "Speex");
        // The second mode must not find the first one's sound in the file.
        std::filesystem::remove(Home().Played());
        Member speaker(m_server->Port());
        Member listener(m_server->Port());
        ASSERT_TRUE(speaker.Join());
        ASSERT_TRUE(listener.Join());
        ASSERT_TRUE(speaker.client.GetAudioDevice()->SelectInput(AudioInput::kTestTone));
        ASSERT_TRUE(listener.client.GetAudioDevice()->SelectOutput("tofile"));
        listener.client.GetAudioDevice()->SetVolume(100);
        speaker.client.InitMedia(false, true, true, true, nullptr, mode, 1);
        listener.client.InitMedia(false, true, true, true, nullptr, mode, 1);

        // The listener asks first; the sound comes once the speaker is on air.
        listener.client.PlayAudio(int(speaker.id), Audio(speaker), "", false);
        speaker.client.PublishAudio(Audio(speaker), 0);
        // Fifteen level reports show that the speaker's capture is running before the wait for
        // sound begins.
        ASSERT_TRUE(speaker.sink.WaitForCount(15, Kind::Other, "OnAudioLevel"));
        const std::vector<int16_t> played = HeardAfterOnset(Home().Played(), 1500);
        ASSERT_FALSE(played.empty());
        EXPECT_GT(ToneBlockShare(played, 1000, AudioFormat::kSampleRate), 0.6);
        EXPECT_GT(Rms(played), 3000);

        // 59 is the level of the unchanged test tone; a shift of more than 2 means its loudness
        // was altered before it was measured.
        for (const SinkEvent& event : speaker.sink.Events())
            if (event.name == "OnAudioLevel") EXPECT_NEAR(event.value["level"].AsInt(), 59, 2);

        // Muted speaker: what follows is silence (a frame mixed before the
        // mute is written at once, so a moment covers it).
        listener.client.GetAudioDevice()->MuteSpeaker(true);
        std::this_thread::sleep_for(300ms);
        const size_t mutedFrom = PlayedSamples(Home().Played());
        // A muted speaker goes on writing, so the file still grows. The wait makes sure there are
        // 500 ms to judge, since an empty vector would prove nothing.
        ASSERT_TRUE(WaitForPlayed(Home().Played(), mutedFrom, 500));
        // Exactly 0, because this mute acts after decoding and no codec can add noise to it.
        EXPECT_EQ(Rms(ReadSamples(Home().Played(), mutedFrom)), 0);
        listener.client.GetAudioDevice()->MuteSpeaker(false);

        // Off air: the levels stop. Levels already queued are delivered before
        // the acknowledgement of a later InitMedia, which goes the same way.
        speaker.client.UnpublishAudio(Audio(speaker), 0);
        // Counted before the call, so that the wait below is for this acknowledgement and not for
        // the first InitMedia's.
        const size_t acks = speaker.sink.Count(Kind::Other, "OnInitAck");
        speaker.client.InitMedia(false, true, true, true, nullptr, mode, 1);
        ASSERT_TRUE(speaker.sink.WaitForCount(acks + 1, Kind::Other, "OnInitAck"));
        const size_t levels = speaker.sink.Count(Kind::Other, "OnAudioLevel");
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(speaker.sink.Count(Kind::Other, "OnAudioLevel"), levels);
        listener.client.StopAudio(int(speaker.id), Audio(speaker));
    }
}

TEST_F(MediaClientAudioTest, AnAlsaMicrophoneIsCapturedAndAMutedOneSendsSilence) {
    Start();
    Member speaker(m_server->Port());
    Member listener(m_server->Port());
    ASSERT_TRUE(speaker.Join());
    ASSERT_TRUE(listener.Join());
    CRtmpAudioDevice& microphone = *speaker.client.GetAudioDevice();
    ASSERT_TRUE(microphone.SelectInput("fromfile"));
    // With gain control and echo cancelling off, neither can change the recorded tone that is
    // measured at the other end.
    microphone.SetAgc(false);
    microphone.SetAec(false);
    ASSERT_TRUE(listener.client.GetAudioDevice()->SelectOutput("tofile"));
    listener.client.GetAudioDevice()->SetVolume(100);
    speaker.client.InitMedia(false, true, true, true, nullptr, 0, 1);
    // Here the speaker publishes before the listener asks, the reverse of the test above.
    speaker.client.PublishAudio(Audio(speaker), 0);
    listener.client.PlayAudio(int(speaker.id), Audio(speaker), "", false);
    const std::vector<int16_t> played = HeardAfterOnset(Home().Played(), 1000);
    ASSERT_FALSE(played.empty());
    EXPECT_GT(ToneBlockShare(played, 1000, AudioFormat::kSampleRate), 0.6);

    microphone.MuteMicrophone(true);
    ASSERT_TRUE(speaker.sink.WaitFor(Kind::Other, "OnAudioLevel"));
    // What was under way drains through the network and the jitter buffer
    // (bounded to a quarter second), with room for a loaded machine.
    std::this_thread::sleep_for(1500ms);
    const size_t mutedFrom = PlayedSamples(Home().Played());
    ASSERT_TRUE(WaitForPlayed(Home().Played(), mutedFrom, 500));
    // Not exactly 0 as with a muted speaker: this silence has passed through the codec, which may
    // leave a little noise.
    EXPECT_LT(Rms(ReadSamples(Home().Played(), mutedFrom)), 50);
    const auto events = speaker.sink.Events();
    // If the last event is a level it must be 0; an event of another kind is counted as 0.
    EXPECT_EQ(events.back().name == "OnAudioLevel" ? events.back().value["level"].AsInt() : 0, 0);
}

TEST_F(MediaClientAudioTest, FfprobeAndFfmpegReadTheClientsSpeexAndTheClientPlaysFfmpegsAac) {
    Start(true);
    Member speaker(m_server->Port());
    ASSERT_TRUE(speaker.Join());
    ASSERT_TRUE(speaker.client.GetAudioDevice()->SelectInput(AudioInput::kTestTone));
    speaker.client.InitMedia(false, true, true, true, nullptr, 0, 1);
    speaker.client.PublishAudio(Audio(speaker), 0);
    // ffprobe opens the stream straight away, so the speaker has to be on air first.
    ASSERT_TRUE(speaker.sink.WaitFor(Kind::Other, "OnAudioLevel"));
    const QString base = QStringLiteral("rtmp://127.0.0.1:%1/1001/").arg(m_server->Port());
    const QString url = base + QString::fromStdString(Audio(speaker));

    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                              QStringLiteral("stream=codec_name,sample_rate,channels"),
                                              QStringLiteral("-of"), QStringLiteral("json"), url});
    ASSERT_TRUE(ffprobe.waitForFinished(60000));
    // Output that is missing or is not JSON turns into empty values all along this chain, so a
    // failed ffprobe shows up as an empty codec name below.
    const QJsonObject stream = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
                                   .object()
                                   .value(QStringLiteral("streams"))
                                   .toArray()
                                   .at(0)
                                   .toObject();
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString().toStdString(), "speex");
    // ffprobe writes the sample rate as a string and the channel count as a number, hence the two
    // ways of reading them.
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")).toString().toStdString(), "16000");
    EXPECT_EQ(stream.value(QStringLiteral("channels")).toInt(), 1);

    // ffmpeg decodes two seconds and finds the tone.
    QProcess ffmpeg;
    // The limit of two seconds lets ffmpeg end by itself, as the live stream would go on. Mono
    // 16-bit samples at 16 kHz come out on standard output, the rate that ToneShare is told below.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), url,
                                            QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-ac"),
                                            QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("16000"),
                                            QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    // Halving the size drops an odd last byte, so the copy stays inside both buffers.
    std::vector<int16_t> heard(size_t(pcm.size()) / 2);
    std::memcpy(heard.data(), pcm.data(), heard.size() * 2);
    // Half of the two seconds is enough, which leaves room for a late start of the stream.
    ASSERT_GT(heard.size(), AudioFormat::SamplesOfMs(1000));
    EXPECT_GT(ToneShare(heard, 1000, AudioFormat::kSampleRate), 0.6);

    // ffmpeg publishes a 1 kHz sine (over faint noise, which Speex needs) in AAC (44.1 kHz) and in Speex under a name nobody uses; the client hears it.
    for (const char* codec : {"aac", "libspeex"}) {
        SCOPED_TRACE(codec);
        std::filesystem::remove(Home().Played());
        Member listener(m_server->Port());
        ASSERT_TRUE(listener.Join());
        ASSERT_TRUE(listener.client.GetAudioDevice()->SelectOutput("tofile"));
        listener.client.GetAudioDevice()->SetVolume(100);
        // The listener asks for the stream before anyone publishes it, so its beginning is not
        // missed.
        listener.client.PlayAudio(999, "liveA999", "", false);
        // Speex has no 44.1 kHz mode, so its source is made at 16 kHz, while AAC also exercises
        // the resampling.
        const bool speex = std::string(codec) == "libspeex";
        QProcess publisher;
        publisher.setProcessChannelMode(QProcess::MergedChannels);
        // With -re ffmpeg sends at the speed of playing; without it the four seconds would arrive
        // in one burst, which the jitter buffer cuts down. Four seconds cover the 2.3 seconds that
        // are needed after the onset.
        publisher.start(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-hide_banner"), QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                         QStringLiteral("-i"), QStringLiteral("aevalsrc=0.3*sin(2*PI*1000*t)+0.01*(random(0)*2-1):s=%1").arg(speex ? 16000 : 44100),
                         QStringLiteral("-t"), QStringLiteral("4"), QStringLiteral("-c:a"), QString::fromLatin1(codec),
                         QStringLiteral("-f"), QStringLiteral("flv"), base + QStringLiteral("liveA999")});
        ASSERT_TRUE(publisher.waitForStarted(5000));
        const std::vector<int16_t> played = HeardAfterOnset(Home().Played(), 2000);
        // The publisher has to end before the next round publishes under the same name.
        publisher.waitForFinished(60000);
        ASSERT_FALSE(played.empty());
        EXPECT_GT(ToneBlockShare(played, 1000, AudioFormat::kSampleRate), 0.6);
        listener.client.StopAudio(999, "liveA999");
    }
}

namespace {

// A file ffmpeg makes from lavfi sources: `inputs` as its arguments before the output.
bool MakeMediaFile(const std::string& path, const QStringList& inputs) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // With -y an existing file is overwritten without a question that nobody would answer.
    QStringList arguments{"-v", "error", "-y"};
    arguments << inputs << QString::fromStdString(path);
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

} // namespace

// The shared file's sound goes out in the sharer's audio stream and is heard
// at the other end, resampled from whatever the file holds; a file of sound
// alone is shared too. The sharer's muted microphone does not mute the file.
TEST_F(MediaClientAudioTest, ASharedFilesSoundIsHeardByTheOthers) {
    Start();
    struct Case {
        const char* what;
        const char* name;
        double hz;
        QStringList inputs;
    };
    // The tones are 700 and 450 Hz, different from each other and from the 1000 Hz of the test
    // tone, so a match can come from this case's file alone.
    const Case cases[] = {
        {"video with stereo AAC at 44.1 kHz", "clip.mp4", 700,
         {"-f", "lavfi", "-i", "color=c=0x2060C0:s=320x240:r=15:d=6", "-f", "lavfi", "-i",
          "sine=frequency=700:sample_rate=44100:duration=6", "-ac", "2", "-c:a", "aac", "-pix_fmt", "yuv420p",
          "-shortest"}},
        {"sound alone, 48 kHz", "tone.wav", 450, {"-f", "lavfi", "-i", "sine=frequency=450:sample_rate=48000:duration=6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = m_dir.File(c.name).string();
        ASSERT_TRUE(MakeMediaFile(file, c.inputs));
        std::filesystem::remove(Home().Played());
        Member sharer(m_server->Port());
        Member listener(m_server->Port());
        ASSERT_TRUE(sharer.Join());
        ASSERT_TRUE(listener.Join());
        // With the microphone muted, what the listener hears can come from the file alone.
        sharer.client.GetAudioDevice()->MuteMicrophone(true);
        ASSERT_TRUE(listener.client.GetAudioDevice()->SelectOutput("tofile"));
        listener.client.GetAudioDevice()->SetVolume(100);
        sharer.client.InitMedia(false, true, true, true, nullptr, 0, 1);
        listener.client.InitMedia(false, true, true, true, nullptr, 0, 1);
        listener.client.PlayAudio(int(sharer.id), Audio(sharer), "", false);
        sharer.client.PublishAudio(Audio(sharer), 0);
        // Levels are reported for a muted microphone too, so they show that the sharer is on air
        // before the file starts.
        ASSERT_TRUE(sharer.sink.WaitFor(Kind::Other, "OnAudioLevel"));

        sharer.client.StartMediaShare(file);
        // The duration is reported once the file has been opened, so a file that cannot be read
        // fails here and not after the long wait for sound.
        ASSERT_TRUE(sharer.sink.WaitFor(Kind::Other, "OnMediaDuration"));
        const std::vector<int16_t> heard = HeardAfterOnset(Home().Played(), 1500);
        ASSERT_FALSE(heard.empty()) << "nothing of the file was heard";
        EXPECT_GT(ToneBlockShare(heard, c.hz, AudioFormat::kSampleRate), 0.6);
        EXPECT_GT(Rms(heard), 2000);

        // Paused, the file is silent; what was under way drains first.
        sharer.client.PauseMediaShare();
        // About 1.8 seconds of the six have been heard at this point. With this pause and the 500
        // ms below the file would still be playing, so the silence comes from the pause and not
        // from the file's end.
        std::this_thread::sleep_for(1500ms);
        const size_t pausedFrom = PlayedSamples(Home().Played());
        ASSERT_TRUE(WaitForPlayed(Home().Played(), pausedFrom, 500));
        // A small remainder is allowed because the silence passes through the codec.
        EXPECT_LT(Rms(ReadSamples(Home().Played(), pausedFrom)), 50);
        sharer.client.StopMediaShare();
        listener.client.StopAudio(int(sharer.id), Audio(sharer));
    }
}
