#pragma once
// Opening and moving frames through an ALSA PCM in AudioFormat, shared by
// AudioInput and AudioOutput. Non-blocking underneath with bounded waits,
// so a device that stalls never holds a capture or playout thread for long.

#include <alsa/asoundlib.h>

#include <cstdint>
#include <string>

namespace AlsaPcm {
// Null when the device does not open or takes no 16 kHz mono 16-bit.
snd_pcm_t* Open(const std::string& device, snd_pcm_stream_t direction);
// Reads or writes `count` samples; false after an error or about 200 ms without progress.
bool Transfer(snd_pcm_t* pcm, int16_t* samples, size_t count, bool capture);
} // namespace AlsaPcm
