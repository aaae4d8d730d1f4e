/*
 * Runs the sound code without a server or a sound card: samples go through an encoder and the
 * decoder, through the jitter buffer, the level meter and volume curve, and the echo canceller.
 * The inputs are computed tones, constants or seeded noise, so each run sees the same samples.
 * Decoders append to the vector they are given, so a test either collects a whole stream in one
 * vector or clears it between tags. An AAC decoder needs the encoder's sequence header before the
 * first frame.
 */
#include "AudioFormat.h"
#include "AudioInput.h"
#include "AudioLevel.h"
#include "AudioPlayout.h"
#include "AudioProcessor.h"
#include "FlvAudioDecoder.h"
#include "FlvAudioEncoder.h"
#include "JitterBuffer.h"
#include "ToneMeter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Passes the running sample position to ToneFrame so that the wave goes on across frame borders.
// Whole frames are filled; a remainder shorter than a frame stays zero.
std::vector<int16_t> Tone(int ms)
{
    std::vector<int16_t> samples(AudioFormat::SamplesOfMs(ms));
    for (size_t at = 0; at + AudioFormat::kFrameSamples <= samples.size(); at += AudioFormat::kFrameSamples)
        AudioInput::ToneFrame(samples.data() + at, at);
    return samples;
}

std::vector<int16_t> Constant(size_t count, int16_t value) { return std::vector<int16_t>(count, value); }

} // namespace

TEST(AudioCodecTest, TheToneTravelsThroughBothCodecs)
{
    for (const auto codec : {FlvAudioEncoder::Codec::Speex, FlvAudioEncoder::Codec::Aac}) {
        const bool aac = codec == FlvAudioEncoder::Codec::Aac;
        SCOPED_TRACE(aac ? "AAC" : "Speex");
        FlvAudioEncoder encoder;
        ASSERT_TRUE(encoder.Open(codec));
        // AAC has a configuration to send ahead of its frames, Speex has none.
        EXPECT_EQ(encoder.SequenceHeader().empty(), !aac);
        // 2000 ms are 32000 samples, a whole number of frames, so the encoding loop below never
        // reads past the end.
        const std::vector<int16_t> tone = Tone(2000);
        std::vector<FlvAudioTag> tags;
        for (size_t at = 0; at < tone.size(); at += AudioFormat::kFrameSamples)
            ASSERT_TRUE(encoder.Encode(tone.data() + at, AudioFormat::kFrameSamples, tags));
        // Stops here if there are too few tags, because tags 4 and 5 are read below.
        ASSERT_GT(tags.size(), 10u);
        // Speex: one 20 ms frame a tag, 0xB2; AAC: 1024 samples a tag behind 0xAF 0x01.
        EXPECT_EQ(uint8_t(tags[0].body[0]), aac ? 0xAF : 0xB2);
        if (aac) EXPECT_EQ(tags[0].body[1], 1);
        // A tag's time advances by the sound it holds: 1024 samples at 16 kHz are 64 ms, a Speex
        // frame 20 ms.
        EXPECT_EQ(tags[5].timeMs - tags[4].timeMs, aac ? 64u : 20u);

        FlvAudioDecoder decoder;
        std::vector<int16_t> decoded;
        // The configuration itself holds no sound, so false is the right answer here, but the
        // frames after it cannot be decoded without it.
        if (aac) EXPECT_FALSE(decoder.Decode(encoder.SequenceHeader(), decoded));
        for (const FlvAudioTag& tag : tags) decoder.Decode(tag.body, decoded);
        // Also keeps the 300 ms offset below inside the vector.
        ASSERT_GT(decoded.size(), AudioFormat::SamplesOfMs(1500));
        // The codecs' start-up aside, the tone is what comes out.
        const std::vector<int16_t> steady(decoded.begin() + std::ptrdiff_t(AudioFormat::SamplesOfMs(300)), decoded.end());
        EXPECT_GT(ToneShare(steady, 1000, AudioFormat::kSampleRate), 0.8);
        EXPECT_NEAR(Rms(steady), Rms(tone), Rms(tone) * 0.25);
    }
}

TEST(AudioCodecTest, PcmAndG711FromOtherPeersDecodeAtTheirRate)
{
    // 8-bit unsigned PCM at 11 kHz mono (0x34... rate bits 01, 8-bit, mono).
    std::string body(1, char(0x04 | (3 << 4)));
    // 1102 samples at 11025 Hz last 99.95 ms, which is about 1599 samples at 16 kHz. The tolerance
    // of 64 samples is 4 ms.
    for (int i = 0; i < 1102; ++i) body.push_back(char(128 + (i % 2 ? 60 : -60)));
    FlvAudioDecoder decoder;
    std::vector<int16_t> out;
    ASSERT_TRUE(decoder.Decode(body, out));
    // 100 ms at 11025 Hz become about 100 ms at 16 kHz.
    EXPECT_NEAR(double(out.size()), 1600, 64);
}

TEST(AudioCodecTest, HostileTagsGiveNoSoundAndNoCrash)
{
    // One decoder takes all the cases in order, so each meets the state the earlier ones left; the
    // frame after the impossible configuration depends on this.
    FlvAudioDecoder decoder;
    std::vector<int16_t> out;
    const std::vector<std::string> cases = {
        "",
        std::string(1, char(0xAF)),
        std::string{char(0xAF), 1, 0x21, 0x10},                          // AAC frame before any configuration
        std::string{char(0xAF), 0, char(0xFF), char(0xFF)} + "garbage",  // impossible configuration
        std::string{char(0xAF), 1, 0x21, 0x10, 0x04, 0x60},              // and a frame after it
        std::string{char(0xF2), 1, 2, 3},                                // no such sound format
        std::string(300 * 1024, char(0x3E)),                             // a tag larger than any honest one
    };
    for (const std::string& body : cases) {
        out.clear();
        EXPECT_FALSE(decoder.Decode(body, out)) << body.size();
        EXPECT_TRUE(out.empty());
    }
    // The fixed seed repeats the same bodies in each run. The round number sets the upper four
    // bits of the first byte, so all sixteen sound formats come up at least 18 times. Random bytes
    // may decode to some sound, which is why the bound is checked and not the result.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string body(size_t(random() % 400 + 2), '\0');
        for (char& c : body) c = char(random());
        body[0] = char((round % 16) << 4 | (random() & 0xF));
        out.clear();
        decoder.Decode(body, out);
        EXPECT_LE(out.size(), FlvAudioDecoder::kMaxSamplesPerTag);
    }
}

TEST(AudioCodecTest, JitterBufferWaitsForSixtyMillisecondsAndBoundsTheDelay)
{
    const size_t frame = AudioFormat::kFrameSamples;
    std::vector<int16_t> out(frame);
    JitterBuffer buffer;
    EXPECT_EQ(buffer.Target(), AudioFormat::SamplesOfMs(60));
    // Two 20 ms packets are not enough to start.
    buffer.Push(Constant(frame, 5).data(), frame);
    buffer.Push(Constant(frame, 5).data(), frame);
    // A pull that has nothing to play still fills the caller's frame, with zeros.
    EXPECT_FALSE(buffer.Pull(out.data(), frame));
    EXPECT_EQ(out, Constant(frame, 0));
    buffer.Push(Constant(frame, 5).data(), frame);
    EXPECT_TRUE(buffer.IsPlaying());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(buffer.Pull(out.data(), frame));
        EXPECT_EQ(out, Constant(frame, 5));
    }
    // Dry: silence, and it fills up to 60 ms again before playing on.
    EXPECT_FALSE(buffer.Pull(out.data(), frame));
    EXPECT_FALSE(buffer.IsPlaying());
    buffer.Push(Constant(frame, 6).data(), frame);
    EXPECT_FALSE(buffer.Pull(out.data(), frame));
    // A burst after a stall is cut back to the target, the newest kept.
    for (int i = 0; i < 20; ++i) buffer.Push(Constant(frame, int16_t(10 + i)).data(), frame);
    EXPECT_LE(buffer.Buffered(), buffer.Target() + AudioFormat::SamplesOfMs(JitterBuffer::kSlackMs));
    EXPECT_GT(buffer.Dropped(), 0u);
    // The second condition ends the loop while the last real frame is still in out; one more pull
    // would overwrite it with silence. The newest packet held 10 + 19 = 29.
    while (buffer.Pull(out.data(), frame) && buffer.Buffered() > 0) {
    }
    EXPECT_EQ(out.back(), 29);

    // Long packets (AAC's 64 ms) wait for 60 ms beyond one packet.
    JitterBuffer aac;
    aac.Push(Constant(1024, 1).data(), 1024);
    // 960 + 1024 - 320 = 1664 samples: one packet of 1024 falls short, two make 2048 and start the
    // playing.
    EXPECT_EQ(aac.Target(), AudioFormat::SamplesOfMs(60) + 1024 - frame);
    EXPECT_FALSE(aac.IsPlaying());
    aac.Push(Constant(1024, 1).data(), 1024);
    EXPECT_TRUE(aac.IsPlaying());
}

TEST(AudioCodecTest, LevelsAndVolumes)
{
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        int level;
    };
    // The expected levels lie on a straight line in decibels, from 0 at -60 dBFS through 38 at -30
    // to 76 at full scale. On that line the test tone's 59 is about -13 dBFS.
    const std::vector<Case> cases = {
        {"silence", Constant(320, 0), 0},
        {"full scale", Constant(320, 32767), 76},
        {"-60 dBFS", Constant(320, 33), 0},
        {"-30 dBFS", Constant(320, 1036), 38},
        {"the test tone", Tone(20), 59},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioLevel::Of(c.samples.data(), c.samples.size()), c.level) << c.name;

    // The volume is held to 0..100 and its fraction squared: 50 gives 0.5 * 0.5 = 0.25, 150 counts
    // as 100.
    const std::vector<std::pair<int, double>> volumes = {{-5, 0.0}, {0, 0.0}, {50, 0.25}, {100, 1.0}, {150, 1.0}};
    for (const auto& [volume, gain] : volumes) EXPECT_DOUBLE_EQ(AudioPlayout::GainOf(volume), gain) << volume;
}

TEST(AudioCodecTest, EchoCancellerRemovesWhatTheSpeakerPlayed)
{
    // The microphone hears the speaker's noise half as loud, 5 ms late.
    AudioProcessor processor;
    processor.SetAec(true);
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 3000);
    const size_t frame = AudioFormat::kFrameSamples;
    const size_t delay = AudioFormat::SamplesOfMs(5);
    // The extra 80 samples (5 ms) keep the last frame's reference inside the vector, since the
    // reference runs that far ahead of what is heard.
    std::vector<int16_t> played(frame * 400 + delay);
    for (int16_t& sample : played) sample = int16_t(std::clamp(noise(random), -32000.0, 32000.0));
    std::vector<int16_t> before, after;
    // The first 350 frames, 7 seconds, give the canceller time to adapt; the last 50 are measured.
    // Process works in place, so the unprocessed samples have to be copied before the call.
    for (size_t f = 0; f < 400; ++f) {
        std::vector<int16_t> heard(frame);
        for (size_t i = 0; i < frame; ++i) heard[i] = int16_t(played[f * frame + i] / 2);
        const int16_t* reference = played.data() + f * frame + delay;
        if (f >= 350) before.insert(before.end(), heard.begin(), heard.end());
        processor.Process(heard.data(), reference);
        if (f >= 350) after.insert(after.end(), heard.begin(), heard.end());
    }
    // 0.3 of the amplitude means the echo is at least 10 dB weaker.
    EXPECT_LT(Rms(after), Rms(before) * 0.3);
}
