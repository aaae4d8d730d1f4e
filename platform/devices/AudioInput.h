#pragma once
// One microphone while it is captured: an ALSA capture PCM, or the "Test
// Tone" input (a steady 1 kHz sine over faint noise, for checking the path
// without a sound card). Frames are AudioFormat's 20 ms. A device that does not open or
// fails gives silence, and is tried again about once a second, so a
// capture never stops for a missing microphone. One thread uses it.

#include "AlsaDeviceList.h"

#include <chrono>
#include <cstdint>
#include <string>

struct _snd_pcm;

class AudioInput
{
public:
    static constexpr const char* kTestTone = AlsaDeviceList::kTestTone;
    static constexpr int kTestToneHz = 1000;

    explicit AudioInput(std::string device);
    ~AudioInput();
    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;

    // Fills one frame: true with the device's samples, false with silence.
    // Waits for the device at most about 200 ms.
    bool Read(int16_t* frame);
    const std::string& Device() const { return m_device; }
    bool IsTestTone() const { return m_device == kTestTone; }

    // The test tone from sample `offset` on.
    static void ToneFrame(int16_t* frame, uint64_t offset);

private:
    bool Open();
    void Close();

    std::string m_device;
    _snd_pcm* m_pcm = nullptr;
    std::chrono::steady_clock::time_point m_retry{};
    uint64_t m_toneOffset = 0;
};
