#pragma once
// One speaker while something plays: an ALSA playback PCM taking
// AudioFormat's 20 ms frames. A device that does not open or fails drops
// the frames and is tried again about once a second. One thread uses it.

#include <chrono>
#include <cstdint>
#include <string>

struct _snd_pcm;

class AudioOutput
{
public:
    explicit AudioOutput(std::string device);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // One frame; false when the device took none. Waits for room at most about 200 ms.
    bool Write(const int16_t* frame);
    const std::string& Device() const { return m_device; }

private:
    bool Open();
    void Close();

    std::string m_device;
    _snd_pcm* m_pcm = nullptr;
    std::chrono::steady_clock::time_point m_retry{};
};
