#include "AudioInput.h"

#include "AlsaPcm.h"
#include "AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr auto kRetryAfter = std::chrono::seconds(1);
// About -10 dBFS: loud on a level meter, far from clipping.
constexpr double kToneAmplitude = 0.3 * 32767;
// Speex's linear prediction runs away on a perfectly pure sine after a few
// seconds (FFmpeg's own Speex encoding of one does the same); a noise floor
// 30 dB under the tone keeps it stable and is not heard as more than hiss.
constexpr double kNoiseAmplitude = 0.01 * 32767;

// Noise in -1..1 from the sample's number, so every frame is reproducible.
double NoiseAt(uint64_t n)
{
    n = (n ^ (n >> 33)) * 0xff51afd7ed558ccdULL;
    n = (n ^ (n >> 33)) * 0xc4ceb9fe1a85ec53ULL;
    n ^= n >> 33;
    return double(n >> 11) / double(1ULL << 52) - 1.0;
}
} // namespace

AudioInput::AudioInput(std::string device) : m_device(std::move(device)) {}

AudioInput::~AudioInput() { Close(); }

void AudioInput::ToneFrame(int16_t* frame, uint64_t offset)
{
    for (int i = 0; i < AudioFormat::kFrameSamples; ++i) {
        // 1 kHz at 16 kHz repeats every 16 samples, so the phase stays exact.
        const uint64_t at = offset + uint64_t(i);
        const uint64_t n = at % uint64_t(AudioFormat::kSampleRate / kTestToneHz);
        const double phase = 2 * std::numbers::pi * kTestToneHz * double(n) / AudioFormat::kSampleRate;
        frame[i] = int16_t(std::lround(kToneAmplitude * std::sin(phase) + kNoiseAmplitude * NoiseAt(at)));
    }
}

bool AudioInput::Open()
{
    if (m_pcm != nullptr) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_retry) return false;
    m_pcm = AlsaPcm::Open(m_device, SND_PCM_STREAM_CAPTURE);
    if (m_pcm == nullptr) {
        m_retry = now + kRetryAfter;
        return false;
    }
    snd_pcm_start(m_pcm);
    return true;
}

void AudioInput::Close()
{
    if (m_pcm != nullptr) snd_pcm_close(m_pcm);
    m_pcm = nullptr;
}

bool AudioInput::Read(int16_t* frame)
{
    if (IsTestTone()) {
        ToneFrame(frame, m_toneOffset);
        m_toneOffset += AudioFormat::kFrameSamples;
        return true;
    }
    if (Open() && AlsaPcm::Transfer(m_pcm, frame, AudioFormat::kFrameSamples, true)) return true;
    if (m_pcm != nullptr) {
        Close();
        m_retry = std::chrono::steady_clock::now() + kRetryAfter;
    }
    std::fill_n(frame, AudioFormat::kFrameSamples, int16_t(0));
    return false;
}
