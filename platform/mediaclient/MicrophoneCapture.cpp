/*
 * Runs one thread that turns microphone input into FLV audio tags, one frame per pass: read,
 * silence or clean up, mix in the shared sound, record, measure, encode, send. The recording, the
 * level and the encoder all get the same mixed frame. The constructor starts the thread; the
 * destructor sets the stop flag, wakes the thread and joins it.
 */
#include "MicrophoneCapture.h"

#include "AudioFormat.h"
#include "AudioInput.h"
#include "AudioLevel.h"
#include "AudioProcessor.h"
#include "CRtmpAudioDevice.h"
#include "EchoReference.h"
#include "RecordingSound.h"

#include <algorithm>
#include <chrono>
#include <vector>

// Run may start before this constructor's body does, so m_thread must stay the last member:
// whatever the loop touches is then already built.
MicrophoneCapture::MicrophoneCapture(CRtmpAudioDevice& device, std::shared_ptr<EchoReference> echo,
                                     FlvAudioEncoder::Codec codec, TagSink tags, LevelSink levels,
                                     std::shared_ptr<RecordingSound> recording)
    : m_device(device)
    , m_echo(std::move(echo))
    , m_codec(codec)
    , m_tags(std::move(tags))
    , m_levels(std::move(levels))
    , m_recording(std::move(recording))
    , m_thread([this] { Run(); })
{
}

MicrophoneCapture::~MicrophoneCapture()
{
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

// The loop calls the reader under this same mutex, so once this returns the previous reader is
// neither running nor called again. A reader must not call this itself, or it deadlocks.
void MicrophoneCapture::SetSharedSound(SoundReader reader)
{
    std::lock_guard lock(m_sharedMutex);
    m_shared = std::move(reader);
}

void MicrophoneCapture::Run()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::milliseconds(AudioFormat::kFrameMs);
    FlvAudioEncoder encoder;
    AudioProcessor processor;
    std::unique_ptr<AudioInput> input;
    std::vector<FlvAudioTag> tags;
    int16_t frame[AudioFormat::kFrameSamples];
    int16_t played[AudioFormat::kFrameSamples];
    int16_t shared[AudioFormat::kFrameSamples];
    int loudest = 0;
    uint64_t number = 0;
    auto next = Clock::now();
    for (;;) {
        {
            // The pacing sleep is also the stop check, so a stop ends it early.
            std::unique_lock lock(m_stopMutex);
            if (m_wake.wait_until(lock, next, [this] { return m_stopping; })) return;
        }
        // A capture device paces itself (its reads wait); "null" and the tone
        // do not, so the clock does. Far behind (a stalled device): start over from now.
        next += kFrame;
        // With 20 ms frames this means more than 200 ms late; without the reset the loop would run
        // the missed passes without a pause.
        if (Clock::now() > next + 10 * kFrame) next = Clock::now();

        const std::string name = m_device.GetCurrentInputName();
        if (!input || input->Device() != name) input = std::make_unique<AudioInput>(name);
        input->Read(frame);
        const bool hasPlayed = m_echo && m_echo->Take(played);
        if (m_device.IsMicrophoneMuted()) {
            std::fill_n(frame, AudioFormat::kFrameSamples, int16_t(0));
        } else if (!input->IsTestTone()) {
            processor.SetAgc(m_device.GetAgc());
            processor.SetAec(m_device.GetAec());
            processor.Process(frame, hasPlayed ? played : nullptr);
        }
        {
            // Mixed in after muting and processing, so neither touches the file's sound. The sum
            // is clamped: 30000 + 10000 becomes 32767 instead of wrapping to a negative sample.
            std::lock_guard lock(m_sharedMutex);
            if (m_shared && m_shared(shared))
                for (int i = 0; i < AudioFormat::kFrameSamples; ++i)
                    frame[i] = int16_t(std::clamp(int(frame[i]) + int(shared[i]), -32768, 32767));
        }
        if (m_recording) m_recording->AddOwn(frame);
        m_frames = ++number;

        loudest = std::max(loudest, AudioLevel::Of(frame, AudioFormat::kFrameSamples));
        if (number % kFramesPerLevel == 0) {
            if (m_levels) m_levels(loudest);
            loudest = 0;
        }

        // A failed open leaves this frame unsent and is tried again with the next one.
        if (!encoder.IsOpen()) {
            if (!encoder.Open(m_codec)) continue;
            if (!encoder.SequenceHeader().empty()) {
                FlvAudioTag header;
                header.body = encoder.SequenceHeader();
                m_tags(header);
            }
        }
        tags.clear();
        encoder.Encode(frame, AudioFormat::kFrameSamples, tags);
        for (const FlvAudioTag& tag : tags) {
            m_sent.Add(tag.body.size());
            m_tags(tag);
        }
    }
}
