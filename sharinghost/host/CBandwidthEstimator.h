#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

// Measures the bandwidth towards the viewers from probe acknowledgements
// (SequenceMark out, SequenceAck back) and from probes that time out.
// Runs on the transfer thread; the clock is injected so tests can drive time.
class CBandwidthEstimator {
public:
    using Clock = std::uint32_t (*)();

    explicit CBandwidthEstimator(Clock clock = nullptr);

    // 1 nothing to report, 0 waiting, 2 a value in kiloBytesPerSecond (may be 0).
    int OnTimer(float* kiloBytesPerSecond);
    // A viewer acknowledged a probe; kB/s, or 0 when nothing is produced.
    float OnAck(std::uint8_t sequence, std::uint16_t key);

    // The sending side of the probe: a new sequence for these viewers, with the bytes
    // sent since the previous probe; the sequence to put in SequenceMark.
    std::uint8_t BeginProbe(const std::vector<std::uint16_t>& keys, std::uint32_t bytesSinceLastProbe);

    // Any thread: the transfer thread updates these under the lock.
    std::uint32_t MaxDataOnNet() const { return Locked(m_nMaxDataOnNet); }
    std::uint32_t PeriodOfTime() const { return Locked(m_nPeriodOfTime); }
    int ExpectedAcks() const { return Locked(m_nExpected); }
    int ReceivedAcks() const { return Locked(m_nReceived); }
    bool IsExcluded(std::uint16_t key) const;

private:
    struct AckRecord {
        bool excluded = false;
        std::uint8_t lastSent = 0;
        std::uint8_t nextExpected = 0;
    };

    template <typename T>
    T Locked(const T& value) const
    {
        std::lock_guard lock(m_mutex);
        return value;
    }
    std::uint32_t Now() const;
    void ExcludeSilentViewers(std::uint32_t now);

    std::uint32_t m_nDataLenBeforeTestPacket = 0;
    std::uint32_t m_nMaxDataOnNet = 256000;
    std::uint32_t m_nPeriodOfTime = 200;
    std::uint8_t m_nSequence = 0;
    int m_nReceived = 0;
    std::map<std::uint16_t, AckRecord> m_acks;
    mutable std::mutex m_mutex;
    int m_nExpected = 0;
    std::uint32_t m_sendTimes[256] = {};
    int m_nTimerCalls = 0;
    Clock m_clock;
};
