#include "AudioProcessor.h"

#include "AudioFormat.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>

namespace {
// The echo path a room and a desktop's sound system add: up to 200 ms.
constexpr int kEchoTailSamples = AudioFormat::kSampleRate / 5;
} // namespace

AudioProcessor::AudioProcessor()
    : m_preprocess(speex_preprocess_state_init(AudioFormat::kFrameSamples, AudioFormat::kSampleRate))
    , m_echo(speex_echo_state_init(AudioFormat::kFrameSamples, kEchoTailSamples))
{
    int rate = AudioFormat::kSampleRate;
    speex_echo_ctl(m_echo, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    SetAgc(false);
}

AudioProcessor::~AudioProcessor()
{
    speex_preprocess_state_destroy(m_preprocess);
    speex_echo_state_destroy(m_echo);
}

void AudioProcessor::SetAgc(bool on)
{
    m_agc = on;
    int value = on ? 1 : 0;
    speex_preprocess_ctl(m_preprocess, SPEEX_PREPROCESS_SET_AGC, &value);
    speex_preprocess_ctl(m_preprocess, SPEEX_PREPROCESS_SET_DENOISE, &value);
}

void AudioProcessor::SetAec(bool on)
{
    if (on && !m_aec) speex_echo_state_reset(m_echo); // an old echo path says nothing about the new one
    m_aec = on;
}

void AudioProcessor::Process(int16_t* frame, const int16_t* played)
{
    const bool cancel = m_aec && played != nullptr;
    if (cancel) {
        int16_t out[AudioFormat::kFrameSamples];
        speex_echo_cancellation(m_echo, frame, played, out);
        std::copy_n(out, AudioFormat::kFrameSamples, frame);
    }
    // The suppressor also removes the echo's remainder when it knows the canceller.
    if (cancel != m_echoAttached) {
        speex_preprocess_ctl(m_preprocess, SPEEX_PREPROCESS_SET_ECHO_STATE, cancel ? m_echo : nullptr);
        m_echoAttached = cancel;
    }
    if (m_agc || cancel) speex_preprocess_run(m_preprocess, frame);
}
