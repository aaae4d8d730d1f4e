/*
 * Plays a short generated sine tone on an ALSA output from a worker thread and keeps its result.
 * Start claims m_playing, collects the previous worker and launches a new one; that worker plays
 * the samples, stores the result, runs the callback and only then clears m_playing. Wait depends
 * on that order: once it returns true, the result is stored and the callback has returned.
 */
#include "SpeakerTest.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int kFadeMs = 20;
constexpr double kAmplitude = 0.3 * 32767;
// ALSA may buffer up to this much before it blocks the worker.
constexpr unsigned kLatencyMicroseconds = 100000;

} // namespace

SpeakerTest::~SpeakerTest()
{
    if (m_worker.joinable())
        m_worker.join();
}

std::vector<int16_t> SpeakerTest::ToneSamples()
{
    const int count = kSampleRate * kDurationMs / 1000;
    const int fade = kSampleRate * kFadeMs / 1000;
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Distance to the nearer end, so one ramp serves both. The fade is 960 samples long:
        // sample 480 gets gain 0.5, the first and last of the 19200 get 0.
        const int edge = std::min(i, count - 1 - i);
        const double gain = edge < fade ? static_cast<double>(edge) / fade : 1.0;
        const double phase = 2 * std::numbers::pi * kToneHz * i / kSampleRate;
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(kAmplitude * gain * std::sin(phase)));
    }
    return samples;
}

int SpeakerTest::Play(const std::string& device)
{
    snd_pcm_t* pcm = nullptr;
    int result = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (result < 0)
        return result;
    result = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                                kLatencyMicroseconds);
    if (result == 0) {
        const std::vector<int16_t> samples = ToneSamples();
        size_t done = 0;
        while (done < samples.size()) {
            snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
            // snd_pcm_recover returns 0 when it has handled an underrun or a suspend, so done
            // stays put and the same samples are written again; other errors come back negative.
            if (written < 0)
                written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
            if (written < 0) {
                result = static_cast<int>(written);
                break;
            }
            done += static_cast<size_t>(written);
        }
        if (result == 0)
            snd_pcm_drain(pcm);
    }
    snd_pcm_close(pcm);
    return result;
}

bool SpeakerTest::Start(const std::string& device, Finished finished)
{
    // The exchange tests and claims in one step, so of two calls at the same time only one goes
    // on.
    if (device.empty() || m_playing.exchange(true))
        return false;
    // The previous worker has ended (m_playing was false); collect it.
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::thread([this, device, finished = std::move(finished)] {
        const int result = Play(device);
        m_lastResult = result;
        if (finished)
            finished(result);
        {
            // Clearing the flag under the mutex keeps Wait from missing the wake-up between its
            // check and its sleep.
            std::lock_guard lock(m_mutex);
            m_playing = false;
        }
        m_ended.notify_all();
    });
    return true;
}

bool SpeakerTest::Wait(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, limit, [this] { return !m_playing.load(); });
}
