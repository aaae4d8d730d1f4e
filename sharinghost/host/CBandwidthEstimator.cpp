/*
 * Rates the link to the viewers by how quickly they acknowledge numbered probes. BeginProbe opens
 * a round: it stores the send time under a new sequence and counts the viewers expected to answer.
 * OnAck closes the round with the last expected answer and, if that came quickly, raises the data
 * limit and shortens the period; OnTimer does the opposite when answers are overdue. These three
 * hold m_mutex for their whole run, so ExcludeSilentViewers must not lock it again.
 */
#include "CBandwidthEstimator.h"

#include "DebugLog.h"
#include "ThreadMessage.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMinDataOnNet = 20480;
constexpr std::uint32_t kMaxDataOnNet = 102400;
constexpr std::uint32_t kMinPeriod = 200;
constexpr std::uint32_t kMaxPeriod = 1000;
constexpr std::uint32_t kSilenceMs = 10000;
constexpr int kExclusionEvery = 51;

// Bytes over milliseconds as kB/s; a zero time counts as one millisecond.
float KiloBytesPerSecond(std::uint32_t bytes, std::uint32_t milliseconds)
{
    // 20480 bytes in 200 ms give 20 / 0.2 = 100 kB/s.
    return float((double(bytes) / 1024.0) / (double(std::max<std::uint32_t>(milliseconds, 1)) / 1000.0));
}

} // namespace

CBandwidthEstimator::CBandwidthEstimator(Clock clock)
    : m_clock(clock)
{
}

std::uint32_t CBandwidthEstimator::Now() const
{
    return m_clock ? m_clock() : GetTickCount();
}

bool CBandwidthEstimator::IsExcluded(std::uint16_t key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_acks.find(key);
    return it != m_acks.end() && it->second.excluded;
}

void CBandwidthEstimator::ExcludeSilentViewers(std::uint32_t now)
{
    for (auto& [key, record] : m_acks) {
        // Answered everything sent: the next expected one is the one after the last sent.
        const bool owes = record.nextExpected != std::uint8_t(record.lastSent + 1);
        // The age is that of the oldest probe still owed, and unsigned subtraction keeps it right
        // when the tick count wraps. m_nExpected must drop together with the flag, or the round
        // would go on waiting for this viewer.
        if (!record.excluded && owes && now - m_sendTimes[record.nextExpected] > kSilenceMs) {
            record.excluded = true;
            --m_nExpected;
        }
    }
}

int CBandwidthEstimator::OnTimer(float* kiloBytesPerSecond)
{
    std::lock_guard lock(m_mutex);
    // With every viewer excluded m_nExpected is 0, so the caller is still told to probe, which
    // gives them a chance to come back.
    if (m_acks.empty() || m_nReceived >= m_nExpected)
        return 1;
    const std::uint32_t now = Now();
    if (++m_nTimerCalls >= kExclusionEvery) {
        m_nTimerCalls = 0;
        ExcludeSilentViewers(now);
    }
    const std::uint32_t elapsed = now - m_sendTimes[m_nSequence];
    // A period of 200 ms makes a round overdue after 800 ms.
    if (elapsed < 4 * m_nPeriodOfTime)
        return 0;
    float value = 0;
    // False when the exclusion above has just removed the last missing viewer: the limits then
    // stay and 2 is returned with a value of 0.
    if (m_nReceived < m_nExpected) {
        // Repeated timeouts take 102400 to 51200, then 25600, then the floor of 20480.
        m_nMaxDataOnNet = std::max(m_nMaxDataOnNet / 2, kMinDataOnNet);
        m_nPeriodOfTime = std::min(m_nPeriodOfTime * 2, kMaxPeriod);
        MorrelDebug("$$$$$$$$timeout:m_nMaxDataLenOnNet = %u $$$$$$$\r\n", m_nMaxDataOnNet);
        if (m_nDataLenBeforeTestPacket > kMinDataOnNet) {
            value = KiloBytesPerSecond(m_nDataLenBeforeTestPacket, m_nPeriodOfTime);
            MorrelDebug("$$$$$$$$timeout:curBW ==%f, m_nDataLenBeforeTestPacket = %u, revtime = %u $$$$$$$\r\n",
                        double(value), m_nDataLenBeforeTestPacket, elapsed);
        }
    }
    if (kiloBytesPerSecond)
        *kiloBytesPerSecond = value;
    return 2;
}

float CBandwidthEstimator::OnAck(std::uint8_t sequence, std::uint16_t key)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t now = Now();
    const auto it = m_acks.find(key);
    // Acks from viewers that were never probed count for nothing.
    if (it == m_acks.end())
        return 0;
    AckRecord& record = it->second;
    if (sequence != m_nSequence) {
        // Late answers advance the record only in order, so nextExpected stays at the oldest
        // unanswered probe.
        if (sequence == record.nextExpected) {
            record.nextExpected = std::uint8_t(sequence + 1);
            if (!record.excluded && now - m_sendTimes[sequence] > kSilenceMs) {
                record.excluded = true;
                --m_nExpected;
            }
        }
        return 0;
    }
    // A second ack of the same probe is not counted twice.
    if (record.nextExpected == std::uint8_t(sequence + 1))
        return 0;
    record.nextExpected = std::uint8_t(sequence + 1);
    if (record.excluded) {
        // Answering the current probe readmits the viewer, but m_nExpected was counted without it,
        // so it joins the count at the next BeginProbe.
        record.excluded = false;
        return 0;
    }
    if (++m_nReceived != m_nExpected)
        return 0;
    const std::uint32_t elapsed = now - m_sendTimes[sequence];
    // With a period of 200 ms the last answer must arrive within 100 ms; a slower round ends with
    // no value and unchanged limits.
    if (elapsed > m_nPeriodOfTime / 2)
        return 0;
    // The initial 256000 lies above the cap, so a first quick round brings it to 102400.
    m_nMaxDataOnNet = std::min(m_nMaxDataOnNet * 2, kMaxDataOnNet);
    m_nPeriodOfTime = std::max(m_nPeriodOfTime / 2, kMinPeriod);
    MorrelDebug("$$$$$$$$revall: m_nMaxDataOnNet = %u, m_nPeriodOfTime = %u\r\n", m_nMaxDataOnNet, m_nPeriodOfTime);
    if (m_nDataLenBeforeTestPacket < 5121)
        return 300;
    const float value = KiloBytesPerSecond(m_nDataLenBeforeTestPacket, elapsed);
    MorrelDebug("$$$$$$$$revall:curBW ==%f$$$$$$$\r\n", double(value));
    return value;
}

std::uint8_t CBandwidthEstimator::BeginProbe(const std::vector<std::uint16_t>& keys, std::uint32_t bytesSinceLastProbe)
{
    std::lock_guard lock(m_mutex);
    const std::uint8_t sequence = ++m_nSequence;
    m_sendTimes[sequence] = Now();
    m_nDataLenBeforeTestPacket = bytesSinceLastProbe;
    // Viewers that left the table are forgotten; new ones expect this probe.
    std::map<std::uint16_t, AckRecord> records;
    // Recounted from the list, so each key should appear once: a repeated key would be expected
    // twice but share one record.
    m_nExpected = 0;
    for (const std::uint16_t key : keys) {
        const auto old = m_acks.find(key);
        // A new viewer owes this probe; a known one keeps owing the oldest it has not answered.
        AckRecord record = old != m_acks.end() ? old->second : AckRecord {false, sequence, sequence};
        record.lastSent = sequence;
        if (!record.excluded)
            ++m_nExpected;
        records[key] = record;
    }
    m_acks.swap(records);
    m_nReceived = 0;
    return sequence;
}
