#pragma once
// The microphone's clean-up with libspeexdsp, one 20 ms frame at a time:
// automatic gain with noise suppression (the "agc" choice) and echo
// cancellation against what the speaker played (the "aec" choice). Either
// may be switched while frames flow. One capture thread uses it.

#include <cstdint>

struct SpeexPreprocessState_;
struct SpeexEchoState_;

class AudioProcessor
{
public:
    AudioProcessor();
    ~AudioProcessor();
    AudioProcessor(const AudioProcessor&) = delete;
    AudioProcessor& operator=(const AudioProcessor&) = delete;

    void SetAgc(bool on);
    void SetAec(bool on);
    // `frame`: AudioFormat::kFrameSamples samples, changed in place. `played`:
    // the speaker's frame of the same moment, or null when nothing plays.
    void Process(int16_t* frame, const int16_t* played);

private:
    SpeexPreprocessState_* m_preprocess = nullptr;
    SpeexEchoState_* m_echo = nullptr;
    bool m_agc = false;
    bool m_aec = false;
    bool m_echoAttached = false;
};
