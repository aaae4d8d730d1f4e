/*
 * Plays frames on a device that is opened by the first Write, not by the constructor. A failed
 * open or transfer sets m_retry one second ahead, and until then Write returns false at once
 * without trying the device.
 */
#include "AudioOutput.h"

#include "AlsaPcm.h"
#include "AudioFormat.h"

namespace {
constexpr auto kRetryAfter = std::chrono::seconds(1);
} // namespace

AudioOutput::AudioOutput(std::string device) : m_device(std::move(device)) {}

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open()
{
    if (m_pcm != nullptr) return true;
    const auto now = std::chrono::steady_clock::now();
    // m_retry starts at the clock's epoch, so the first attempt is not held back.
    if (now < m_retry) return false;
    m_pcm = AlsaPcm::Open(m_device, SND_PCM_STREAM_PLAYBACK);
    if (m_pcm == nullptr) m_retry = now + kRetryAfter;
    return m_pcm != nullptr;
}

void AudioOutput::Close()
{
    if (m_pcm != nullptr) {
        // Dropped, not drained: a stalled device must not hold the playout thread.
        snd_pcm_drop(m_pcm);
        snd_pcm_close(m_pcm);
    }
    m_pcm = nullptr;
}

bool AudioOutput::Write(const int16_t* frame)
{
    if (!Open()) return false;
    // Transfer only reads the samples when writing.
    if (AlsaPcm::Transfer(m_pcm, const_cast<int16_t*>(frame), AudioFormat::kFrameSamples, false)) return true;
    // With the handle closed and cleared, a later Write opens the device afresh.
    snd_pcm_close(m_pcm);
    m_pcm = nullptr;
    m_retry = std::chrono::steady_clock::now() + kRetryAfter;
    return false;
}
