/*
 * Opens PCMs in the client's one sample format and moves whole blocks of samples through them. The
 * caller owns the handle from Open, passes it to Transfer and closes it, also after Transfer has
 * failed.
 */
#include "AlsaPcm.h"

#include "AudioFormat.h"

#include <chrono>

namespace {
// ALSA keeps this much in its buffer: enough for a loaded machine, short
// enough for a conversation.
constexpr unsigned kLatencyMicroseconds = 80000;
constexpr auto kStallLimit = std::chrono::milliseconds(200);
} // namespace

snd_pcm_t* AlsaPcm::Open(const std::string& device, snd_pcm_stream_t direction)
{
    if (device.empty()) return nullptr;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), direction, SND_PCM_NONBLOCK) < 0) return nullptr;
    // The 1 after the sample rate allows ALSA to resample, so hardware running at another rate can
    // still be used.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, AudioFormat::kSampleRate, 1,
                           kLatencyMicroseconds) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

bool AlsaPcm::Transfer(snd_pcm_t* pcm, int16_t* samples, size_t count, bool capture)
{
    // Set once for the whole call, and looked at only when no samples moved.
    const auto giveUp = std::chrono::steady_clock::now() + kStallLimit;
    size_t done = 0;
    while (done < count) {
        snd_pcm_sframes_t moved = capture ? snd_pcm_readi(pcm, samples + done, count - done)
                                          : snd_pcm_writei(pcm, samples + done, count - done);
        if (moved == -EAGAIN || moved == 0) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            snd_pcm_wait(pcm, 20);
            continue;
        }
        if (moved < 0) {
            // An overrun or underrun after a stall: start again, once.
            if (snd_pcm_recover(pcm, int(moved), 1) < 0 || std::chrono::steady_clock::now() > giveUp) return false;
            continue;
        }
        // ALSA may move fewer samples than asked; the next round goes on behind them.
        done += size_t(moved);
    }
    return true;
}
