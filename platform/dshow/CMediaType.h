#pragma once
// A media type: major type, subtype, sample facts and a format block of raw
// bytes (a VIDEOINFOHEADER for FORMAT_VideoInfo).

#include "DShowTypes.h"
#include "MediaGuids.h"

#include <cstdint>
#include <vector>

class CMediaType
{
public:
    CMediaType() = default;
    explicit CMediaType(const GUID& majortype) : majortype(majortype) {}

    const GUID* Type() const { return &majortype; }
    const GUID* Subtype() const { return &subtype; }
    const GUID* FormatType() const { return &formattype; }
    void SetType(const GUID* type) { majortype = *type; }
    void SetSubtype(const GUID* type) { subtype = *type; }
    void SetFormatType(const GUID* type) { formattype = *type; }

    // A zeroed block of `length` bytes; null when it cannot be had.
    std::uint8_t* AllocFormatBuffer(std::uint32_t length);
    bool SetFormat(const std::uint8_t* data, std::uint32_t length);
    const std::uint8_t* Format() const { return m_format.empty() ? nullptr : m_format.data(); }
    std::uint8_t* Format() { return m_format.empty() ? nullptr : m_format.data(); }
    std::uint32_t FormatLength() const { return static_cast<std::uint32_t>(m_format.size()); }

    // The VIDEOINFOHEADER of a FORMAT_VideoInfo type whose block holds one; null otherwise.
    const VIDEOINFOHEADER* VideoInfo() const;

    void SetTemporalCompression(bool compressed) { bTemporalCompression = compressed; }
    bool IsTemporalCompressed() const { return bTemporalCompression; }
    void SetSampleSize(std::uint32_t size);
    void SetVariableSize() { bFixedSizeSamples = false; }
    bool IsFixedSize() const { return bFixedSizeSamples; }
    std::uint32_t GetSampleSize() const { return bFixedSizeSamples ? lSampleSize : 0; }

    bool IsValid() const { return majortype != GUID_NULL; }
    friend bool operator==(const CMediaType& a, const CMediaType& b) = default;

    GUID majortype = GUID_NULL;
    GUID subtype = GUID_NULL;
    bool bFixedSizeSamples = true;
    bool bTemporalCompression = false;
    std::uint32_t lSampleSize = 1;
    GUID formattype = GUID_NULL;

private:
    std::vector<std::uint8_t> m_format;
};
