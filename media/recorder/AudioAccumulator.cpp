/*
 * Cuts a byte stream into fixed-size blocks, each stamped from the count of bytes handed out so
 * far, so time advances only when a delivery succeeds. Push walks the buffer by offset and erases
 * once at the end; Flush sends the remaining whole packets in one call.
 */
#include "AudioAccumulator.h"

#include "RecordTiming.h"

AudioAccumulator::AudioAccumulator(unsigned sampleBytes) : m_sampleBytes(sampleBytes)
{
    m_buffer.reserve(2 * static_cast<size_t>(sampleBytes));
}

void AudioAccumulator::Push(const uint8_t* data, size_t length,
                            const std::function<bool(const uint8_t*, unsigned, uint64_t)>& deliver)
{
    if (!data || length == 0 || m_sampleBytes == 0)
        return;
    m_buffer.insert(m_buffer.end(), data, data + length);
    size_t used = 0;
    while (m_buffer.size() - used >= m_sampleBytes) {
        if (!deliver(m_buffer.data() + used, m_sampleBytes, RecordTiming::AudioTime(m_emitted)))
            break;
        used += m_sampleBytes;
        m_emitted += m_sampleBytes;
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(used));
}

unsigned AudioAccumulator::PacketsWaiting() const
{
    return static_cast<unsigned>(m_buffer.size() / RecordTiming::kPacketBytes);
}

void AudioAccumulator::Flush(const std::function<bool(const uint8_t*, unsigned, uint64_t)>& deliver)
{
    const unsigned whole = PacketsWaiting() * RecordTiming::kPacketBytes;
    if (whole == 0)
        return;
    if (deliver(m_buffer.data(), whole, RecordTiming::AudioTime(m_emitted)))
        m_emitted += whole;
    // Flush does not retry: the bytes go even when deliver refused them, and m_emitted then stays
    // as it was.
    m_buffer.clear();
}
