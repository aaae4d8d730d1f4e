#pragma once
// A sample's bytes, as the writer hands them out for filling: a fixed capacity
// and the length in use.

#include <cstdint>
#include <vector>

class WMSampleBuffer
{
public:
    explicit WMSampleBuffer(uint32_t maxLength) : m_bytes(maxLength), m_length(maxLength) {}

    uint8_t* Buffer() { return m_bytes.data(); }
    const uint8_t* Buffer() const { return m_bytes.data(); }
    uint32_t MaxLength() const { return static_cast<uint32_t>(m_bytes.size()); }
    uint32_t Length() const { return m_length; }
    // False when longer than the capacity.
    bool SetLength(uint32_t length)
    {
        if (length > m_bytes.size())
            return false;
        m_length = length;
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_length;
};
