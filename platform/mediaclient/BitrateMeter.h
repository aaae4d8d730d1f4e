/*
 * Keeps timestamped byte counts in a sliding window and turns their total into a rate.
 */
#pragma once
// Bytes counted over the last three seconds, read as kbit/s. Any thread.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

class BitrateMeter
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kWindow{3000};

    void Add(uint64_t bytes, Clock::time_point now = Clock::now())
    {
        std::lock_guard lock(m_mutex);
        m_samples.emplace_back(now, bytes);
        Trim(now);
    }
    int Kbps(Clock::time_point now = Clock::now())
    {
        std::lock_guard lock(m_mutex);
        Trim(now);
        uint64_t bytes = 0;
        for (const auto& sample : m_samples) bytes += sample.second;
        // Bits per millisecond equal kbit/s: 375000 bytes give 3000000 / 3000 = 1000. The divisor
        // is the full window even when counting has just begun.
        return int(bytes * 8 / uint64_t(kWindow.count()));
    }

private:
    // The caller holds m_mutex.
    void Trim(Clock::time_point now)
    {
        while (!m_samples.empty() && now - m_samples.front().first > kWindow) m_samples.pop_front();
    }

    std::mutex m_mutex;
    std::deque<std::pair<Clock::time_point, uint64_t>> m_samples;
};
