#include "MediaFileSound.h"
#include "MediaFileSource.h"
#include "RecordingSound.h"
#include "ToneMeter.h"

#include "AudioFormat.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A shared file's sound as the microphone's thread reads it: resampled to
// the client's format, at the position of the file's clock, following its
// jumps; and the meeting's sound as a local recording takes it.
namespace {

constexpr int64_t kFrameUs = AudioFormat::kFrameMs * 1000;

class Files {
public:
    // ffmpeg's lavfi `inputs` into `name`; empty when ffmpeg failed.
    std::string Make(const char* name, const QStringList& inputs) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} << inputs << path);
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
        return path.toStdString();
    }

private:
    QTemporaryDir m_dir;
};

// The frames read from `fromUs` for `ms`, as the clock would ask for them.
std::vector<int16_t> ReadFrom(MediaFileSound& sound, int64_t fromUs, int ms, int* silentFrames = nullptr) {
    std::vector<int16_t> samples;
    int16_t frame[AudioFormat::kFrameSamples];
    for (int64_t at = fromUs; at < fromUs + int64_t(ms) * 1000; at += kFrameUs) {
        std::fill_n(frame, AudioFormat::kFrameSamples, int16_t(0));
        if (!sound.ReadAt(at, frame) && silentFrames) ++*silentFrames;
        samples.insert(samples.end(), frame, frame + AudioFormat::kFrameSamples);
    }
    return samples;
}

} // namespace

TEST(MediaFileSound, FollowsTheFileClockThroughJumpsAndEnds) {
    Files files;
    // 500 Hz for two seconds, then 900 Hz, in stereo AAC at 44.1 kHz.
    const std::string file = files.Make(
        "two-tones.mp4", {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*if(lt(t\\,2)\\,500\\,900)*t):s=44100:d=4",
                          "-ac", "2", "-c:a", "aac"});
    ASSERT_FALSE(file.empty());
    MediaFileSound sound;
    ASSERT_TRUE(sound.Open(file));
    EXPECT_NEAR(sound.DurationUs(), 4000000, 100000);

    struct Step {
        const char* what;
        int64_t fromUs;
        double hz;
    };
    // Each step reads a second from its position; the jumps make it seek.
    const Step steps[] = {
        {"from the start", 100000, 500},
        {"a jump forward", 2300000, 900},
        {"a jump back", 500000, 500},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<int16_t> heard = ReadFrom(sound, step.fromUs, 1000);
        EXPECT_GT(ToneShare(heard, step.hz, AudioFormat::kSampleRate), 0.8);
        EXPECT_GT(Rms(heard), 8000);
    }
    // Past the end: silent, and it stays so without seeking for ever.
    int silent = 0;
    ReadFrom(sound, 4200000, 400, &silent);
    EXPECT_EQ(silent, 20);
}

TEST(MediaFileSound, IsSilentUntilTheSoundStartsAndRefusesAFileWithoutSound) {
    Files files;
    const std::string late = files.Make("late.wav", {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono:d=1", "-f",
                                                     "lavfi", "-i", "sine=frequency=600:sample_rate=48000:d=2",
                                                     "-filter_complex", "[0][1]concat=n=2:v=0:a=1"});
    ASSERT_FALSE(late.empty());
    MediaFileSound sound;
    ASSERT_TRUE(sound.Open(late));
    EXPECT_LT(Rms(ReadFrom(sound, 0, 800)), 50);
    EXPECT_GT(ToneShare(ReadFrom(sound, 1200000, 1000), 600, AudioFormat::kSampleRate), 0.8);

    const std::string picture = files.Make("picture.mp4", {"-f", "lavfi", "-i", "color=c=red:s=64x64:r=10:d=1",
                                                           "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(picture.empty());
    MediaFileSound none;
    EXPECT_FALSE(none.Open(picture));
    int16_t frame[AudioFormat::kFrameSamples] = {};
    EXPECT_FALSE(none.ReadAt(0, frame));
}

TEST(MediaFileSource, AFileOfSoundAloneIsSharedAndPausingSilencesIt) {
    Files files;
    const std::string tone = files.Make("tone.wav", {"-f", "lavfi", "-i", "sine=frequency=600:sample_rate=8000:d=3"});
    ASSERT_FALSE(tone.empty());
    MediaFileSource source;
    ASSERT_TRUE(source.Open(tone));
    EXPECT_FALSE(source.HasVideo());
    EXPECT_TRUE(source.HasSound());
    EXPECT_EQ(source.DurationSeconds(), 3);
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    EXPECT_FALSE(source.Read(rgb, &width, &height)) << "no picture to take the camera's place";
    int16_t frame[AudioFormat::kFrameSamples] = {};
    EXPECT_TRUE(source.ReadSound(frame));
    source.Pause();
    EXPECT_FALSE(source.ReadSound(frame));
    source.Resume();
    EXPECT_TRUE(source.ReadSound(frame));
}

TEST(RecordingSound, SumsThePlayedAndTheOwnSoundAndKeepsNothingWhileOff) {
    RecordingSound sound;
    std::vector<int16_t> loud(AudioFormat::kFrameSamples, 30000);
    std::vector<int16_t> taken(AudioFormat::kFrameSamples);
    // Off: what is added is dropped.
    for (int i = 0; i < 10; ++i) sound.AddPlayed(loud.data());
    sound.Start();
    sound.Take(taken.data());
    EXPECT_EQ(*std::max_element(taken.begin(), taken.end()), 0);

    // On: once both buffers hold enough to start, the frames come summed,
    // and clamped.
    struct Case {
        const char* what;
        int16_t own;
        int16_t expected;
    };
    const Case cases[] = {{"summed", 1000, 31000}, {"clamped", 30000, 32767}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sound.Stop();
        sound.Start();
        const std::vector<int16_t> own(AudioFormat::kFrameSamples, c.own);
        for (int i = 0; i < 6; ++i) {
            sound.AddPlayed(loud.data());
            sound.AddOwn(own.data());
        }
        sound.Take(taken.data());
        EXPECT_EQ(taken.front(), c.expected);
        EXPECT_EQ(taken.back(), c.expected);
    }
    sound.Stop();
    sound.AddOwn(loud.data());
    sound.Take(taken.data());
    EXPECT_EQ(*std::max_element(taken.begin(), taken.end()), 0);
}
