#pragma once
// The five output formats the filter offers, by GetMediaType position, and
// the bytes a picture takes in each.

#include "BackProcessGuids.h"
#include "MediaGuids.h"

#include <cstdint>

struct OutputFormat
{
    const GUID* subtype;
    std::uint32_t compression;
    std::uint16_t bitCount;
};

inline constexpr OutputFormat kOutputFormats[] = {
    {&MEDIASUBTYPE_BackProcessYUV, kBackProcessYUVCompression, 12},
    {&MEDIASUBTYPE_RGB24, 0, 24},
    {&MEDIASUBTYPE_YUY2, kYUY2FourCC, 16},
    {&MEDIASUBTYPE_RGB32, 0, 32},
    {&MEDIASUBTYPE_YV12, kYV12FourCC, 12},
};

inline bool IsPlanarSubtype(const GUID& subtype)
{
    return subtype == MEDIASUBTYPE_BackProcessYUV || subtype == MEDIASUBTYPE_YV12;
}

// Bytes of a picture of h lines with a line of L pixels; 0 for a subtype the
// filter does not write. Planar: L × h luma and two chroma planes of
// (L / 2) × (h / 2), as the line-by-line copy lays them out.
inline std::int64_t OutputPictureBytes(const GUID& subtype, std::int64_t lineLength, std::int64_t height)
{
    if (subtype == MEDIASUBTYPE_RGB32)
        return lineLength * height * 4;
    if (subtype == MEDIASUBTYPE_RGB24)
        return lineLength * height * 3;
    if (subtype == MEDIASUBTYPE_YUY2)
        return lineLength * height * 2;
    if (IsPlanarSubtype(subtype))
        return lineLength * height + 2 * (lineLength / 2) * (height / 2);
    return 0;
}
