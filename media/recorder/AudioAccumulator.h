#pragma once
// Collects pushed PCM bytes into sound samples of a fixed size. Pushes of any
// length are taken; every complete sample is handed out at once, so at most
// one sample's worth less one byte ever waits.

#include <cstdint>
#include <functional>
#include <vector>

class AudioAccumulator
{
public:
    explicit AudioAccumulator(unsigned sampleBytes);

    // Appends the bytes and calls deliver for each completed sample with its bytes
    // and its time (100-ns units, from the bytes emitted before it). When deliver
    // returns false the sample's bytes stay for the next push.
    void Push(const uint8_t* data, size_t length,
              const std::function<bool(const uint8_t* bytes, unsigned length, uint64_t time)>& deliver);

    // At the end of a recording: the whole 320-byte packets still waiting go out as
    // one shorter sample (the odd bytes of a last, partial packet are dropped).
    void Flush(const std::function<bool(const uint8_t* bytes, unsigned length, uint64_t time)>& deliver);

    unsigned SampleBytes() const { return m_sampleBytes; }
    size_t Waiting() const { return m_buffer.size(); }
    // 320-byte packets waiting.
    unsigned PacketsWaiting() const;
    uint64_t BytesEmitted() const { return m_emitted; }

private:
    unsigned m_sampleBytes;
    std::vector<uint8_t> m_buffer;
    uint64_t m_emitted = 0;
};
