#pragma once
// The samples of one played audio stream between the network and the
// speaker. Playing starts once 60 ms are held beyond the stream's packet
// length (a 20 ms Speex frame needs 60 ms, a 64 ms AAC frame 104 ms), so the
// usual unevenness of arrival is never heard. Running dry plays silence and
// waits for that much again; more than 200 ms above it (a burst after a
// stall) is cut back to it, so the delay never grows. Samples are
// AudioFormat's. Not thread-safe: the playout thread owns it.

#include <cstddef>
#include <cstdint>
#include <deque>

class JitterBuffer
{
public:
    static constexpr int kTargetMs = 60;
    static constexpr int kSlackMs = 200;

    // One packet's samples.
    void Push(const int16_t* samples, size_t count);
    // Fills `count` samples: the stream's, or silence while it fills. True
    // when any came from the stream.
    bool Pull(int16_t* out, size_t count);
    size_t Buffered() const { return m_samples.size(); }
    bool IsPlaying() const { return m_playing; }
    // What playing starts at, in samples.
    size_t Target() const;
    // Samples thrown away to keep the delay bounded.
    uint64_t Dropped() const { return m_dropped; }

private:
    std::deque<int16_t> m_samples;
    size_t m_largestPacket = 0;
    bool m_playing = false;
    uint64_t m_dropped = 0;
};
