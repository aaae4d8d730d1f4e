#pragma once
// The speaker test: a short generated tone played through an ALSA output on
// a worker thread of its own, so the caller (the settings dialog, on the UI
// thread) returns at once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SpeakerTest
{
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kToneHz = 440;
    static constexpr int kDurationMs = 400;

    // Called on the worker when the tone has ended: 0, or the ALSA error.
    using Finished = std::function<void(int result)>;

    SpeakerTest() = default;
    ~SpeakerTest(); // waits for a tone still playing
    SpeakerTest(const SpeakerTest&) = delete;
    SpeakerTest& operator=(const SpeakerTest&) = delete;

    // Starts the tone on `device` (an ALSA PCM name) and returns at once.
    // False, and nothing started, while an earlier tone still plays or for an
    // empty name.
    bool Start(const std::string& device, Finished finished = {});
    bool IsPlaying() const { return m_playing.load(); }
    // Waits up to `limit` for the tone to end; true when it has ended.
    bool Wait(std::chrono::milliseconds limit);
    // 0, or the ALSA error of the last tone that ended.
    int LastResult() const { return m_lastResult.load(); }

    // The tone as signed 16-bit mono samples, faded in and out so the
    // speaker does not click.
    static std::vector<int16_t> ToneSamples();

private:
    static int Play(const std::string& device);

    std::thread m_worker;
    std::atomic<bool> m_playing{false};
    std::atomic<int> m_lastResult{0};
    std::mutex m_mutex;
    std::condition_variable m_ended;
};
