/*
 * Holds one stream's samples in a queue: Push appends and trims the oldest when too many wait,
 * Pull takes from the front and pads with silence. m_playing links the two: Push sets it at the
 * target, Pull clears it when the queue runs dry.
 */
#include "JitterBuffer.h"

#include "AudioFormat.h"

#include <algorithm>

size_t JitterBuffer::Target() const
{
    const size_t frame = AudioFormat::kFrameSamples;
    return AudioFormat::SamplesOfMs(kTargetMs) + (m_largestPacket > frame ? m_largestPacket - frame : 0);
}

void JitterBuffer::Push(const int16_t* samples, size_t count)
{
    // A packet over a second is not a packet length to wait for.
    m_largestPacket = std::max(m_largestPacket, std::min(count, AudioFormat::SamplesOfMs(1000)));
    m_samples.insert(m_samples.end(), samples, samples + count);
    const size_t target = Target();
    // With a 60 ms target nothing is cut up to 260 ms held; at 300 ms the oldest 240 ms go and the
    // newest 60 ms stay.
    if (m_samples.size() > target + AudioFormat::SamplesOfMs(kSlackMs)) {
        const size_t drop = m_samples.size() - target;
        m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(drop));
        m_dropped += drop;
    }
    if (!m_playing && m_samples.size() >= target) m_playing = true;
}

bool JitterBuffer::Pull(int16_t* out, size_t count)
{
    size_t taken = 0;
    if (m_playing) {
        taken = std::min(count, m_samples.size());
        std::copy_n(m_samples.begin(), taken, out);
        m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(taken));
        if (taken < count) m_playing = false; // ran dry: fill up again before playing on
    }
    std::fill(out + taken, out + count, int16_t(0));
    return taken > 0;
}
