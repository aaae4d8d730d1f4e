/*
 * Manages the format block of a media type, a byte vector zeroed on allocation, and reads it as a
 * VIDEOINFOHEADER only after checking format type and size.
 */
#include "CMediaType.h"

#include <cstring>
#include <new>

std::uint8_t* CMediaType::AllocFormatBuffer(std::uint32_t length)
{
    try {
        m_format.assign(length, 0);
    } catch (const std::bad_alloc&) {
        m_format.clear();
        return nullptr;
    }
    return Format();
}

bool CMediaType::SetFormat(const std::uint8_t* data, std::uint32_t length)
{
    // Length zero is tested first because Format() returns null for an empty block, which would
    // look like a failed allocation.
    if (length && !AllocFormatBuffer(length))
        return false;
    if (!length)
        m_format.clear();
    else
        std::memcpy(m_format.data(), data, length);
    return true;
}

const VIDEOINFOHEADER* CMediaType::VideoInfo() const
{
    if (formattype != FORMAT_VideoInfo || m_format.size() < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(m_format.data());
}

void CMediaType::SetSampleSize(std::uint32_t size)
{
    if (size == 0) {
        // lSampleSize keeps its old value here, yet GetSampleSize reports 0.
        SetVariableSize();
    } else {
        bFixedSizeSamples = true;
        lSampleSize = size;
    }
}
