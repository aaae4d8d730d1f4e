/*
 * Mixes the incoming audio streams into one speaker signal. Push puts encoded tags on a stream's
 * own queue; the thread in Run takes them over once per frame, decodes them into that stream's
 * jitter buffer, pulls one frame from each buffer and sums these. The sum goes to the recording at
 * full level, then with the volume applied to the output and the echo reference. m_mutex guards
 * the stream map and the stop flag, and each stream's mutex guards its tag queue.
 */
#include "AudioPlayout.h"

#include "AudioFormat.h"
#include "AudioOutput.h"
#include "BitrateMeter.h"
#include "CRtmpAudioDevice.h"
#include "EchoReference.h"
#include "FlvAudioDecoder.h"
#include "JitterBuffer.h"
#include "RecordingSound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

// Held by shared_ptr, so a stream that Remove takes out of the map lives on until a Push or a
// frame still using it is done.
struct AudioPlayout::Stream {
    std::mutex mutex;
    std::deque<std::string> tags; // under mutex
    BitrateMeter received;
    // The playout thread's own.
    FlvAudioDecoder decoder;
    JitterBuffer jitter;
};

AudioPlayout::AudioPlayout(CRtmpAudioDevice& device, std::shared_ptr<EchoReference> echo,
                           std::shared_ptr<RecordingSound> recording)
    : m_device(device)
    , m_echo(std::move(echo))
    , m_recording(std::move(recording))
    , m_thread([this] { Run(); })
{
}

AudioPlayout::~AudioPlayout()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

// Volume 50 gives 0.5 * 0.5 = 0.25; values outside 0-100 are clamped first.
double AudioPlayout::GainOf(int volume)
{
    const double share = std::clamp(volume, 0, 100) / 100.0;
    return share * share;
}

void AudioPlayout::Add(int stream)
{
    std::lock_guard lock(m_mutex);
    auto& entry = m_streams[stream];
    // A second Add keeps the stream and its buffered sound.
    if (!entry) entry = std::make_shared<Stream>();
}

void AudioPlayout::Remove(int stream)
{
    std::lock_guard lock(m_mutex);
    m_streams.erase(stream);
}

bool AudioPlayout::IsEmpty()
{
    std::lock_guard lock(m_mutex);
    return m_streams.empty();
}

void AudioPlayout::Push(int stream, std::string body)
{
    std::shared_ptr<Stream> target;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_streams.find(stream);
        if (it == m_streams.end()) return;
        target = it->second;
    }
    // Counted before the queue limit applies, so a tag that is later pushed out undecoded still
    // shows in the rate.
    target->received.Add(body.size());
    std::lock_guard lock(target->mutex);
    if (target->tags.size() >= kMaxQueuedTags) target->tags.pop_front();
    target->tags.push_back(std::move(body));
}

int AudioPlayout::ReceiveKbps(int stream)
{
    std::shared_ptr<Stream> target;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_streams.find(stream);
        if (it == m_streams.end()) return 0;
        target = it->second;
    }
    return target->received.Kbps();
}

void AudioPlayout::Run()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::milliseconds(AudioFormat::kFrameMs);
    std::unique_ptr<AudioOutput> output;
    std::vector<std::shared_ptr<Stream>> streams;
    std::vector<int16_t> decoded;
    std::deque<std::string> tags;
    int16_t part[AudioFormat::kFrameSamples];
    int32_t sum[AudioFormat::kFrameSamples];
    int16_t frame[AudioFormat::kFrameSamples];
    auto next = Clock::now();
    for (;;) {
        streams.clear();
        {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_until(lock, next, [this] { return m_stopping; })) return;
            // Copying the pointers lets decoding and the output's write run without m_mutex, so
            // Push, Add and Remove don't wait for them.
            for (auto& [id, stream] : m_streams) streams.push_back(stream);
        }
        // ALSA's blocking write paces a real speaker; "null" and files take
        // everything at once, so the clock paces those.
        next += kFrame;
        // More than ten frames behind, the schedule starts again from now instead of playing the
        // missed frames in a burst.
        if (Clock::now() > next + 10 * kFrame) next = Clock::now();

        std::fill_n(sum, AudioFormat::kFrameSamples, 0);
        for (auto& stream : streams) {
            {
                std::lock_guard lock(stream->mutex);
                // The swap leaves the stream an empty queue and holds its mutex only for a moment;
                // decoding follows outside the lock.
                tags.swap(stream->tags);
            }
            for (const std::string& body : tags) {
                decoded.clear();
                if (stream->decoder.Decode(body, decoded)) stream->jitter.Push(decoded.data(), decoded.size());
            }
            tags.clear();
            if (stream->jitter.Pull(part, AudioFormat::kFrameSamples))
                for (int i = 0; i < AudioFormat::kFrameSamples; ++i) sum[i] += part[i];
        }
        if (m_recording && m_recording->IsOn()) {
            for (int i = 0; i < AudioFormat::kFrameSamples; ++i)
                frame[i] = int16_t(std::clamp(sum[i], -32768, 32767));
            m_recording->AddPlayed(frame);
        }
        const double gain = m_device.IsSpeakerMuted() ? 0.0 : GainOf(m_device.GetVolume());
        for (int i = 0; i < AudioFormat::kFrameSamples; ++i)
            frame[i] = int16_t(std::clamp<long>(std::lround(sum[i] * gain), -32768, 32767));

        const std::string name = m_device.GetCurrentOutputName();
        if (!output || output->Device() != name) output = std::make_unique<AudioOutput>(name);
        output->Write(frame);
        if (m_echo) m_echo->Add(frame);
        ++m_framesPlayed;
    }
}
