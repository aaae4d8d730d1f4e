/*
 * Turns a visual's colour masks into shifts and maxima, refusing layouts whose channels are not
 * separate, contiguous bit runs.
 */
#include "CaptureFormat.h"

#include <bit>

namespace {

bool SplitMask(std::uint32_t mask, std::uint16_t& shift, std::uint16_t& max)
{
    if (mask == 0)
        return false;
    // For mask 0x07E0 the shift is 5 and the maximum 63; 63 & 64 is 0, so there are no holes. Zero
    // must be gone by now, as shifting by 32 is undefined.
    const int s = std::countr_zero(mask);
    const std::uint32_t m = mask >> s;
    // A mask with holes has no single maximum.
    if ((m & (m + 1)) != 0 || m > 0xFFFF)
        return false;
    shift = static_cast<std::uint16_t>(s);
    max = static_cast<std::uint16_t>(m);
    return true;
}

} // namespace

bool CaptureFormatFromMasks(int depth, int bitsPerPixel, bool trueColour, std::uint32_t redMask,
                           std::uint32_t greenMask, std::uint32_t blueMask, CaptureFormat& out)
{
    if (!trueColour || (bitsPerPixel != 16 && bitsPerPixel != 32) || depth < 15 || depth > bitsPerPixel)
        return false;
    CaptureFormat f;
    f.bitsPerPixel = bitsPerPixel;
    f.depth = depth;
    f.redMask = redMask;
    f.greenMask = greenMask;
    f.blueMask = blueMask;
    if (!SplitMask(redMask, f.redShift, f.redMax) || !SplitMask(greenMask, f.greenShift, f.greenMax)
        || !SplitMask(blueMask, f.blueShift, f.blueMax))
        return false;
    if ((redMask & greenMask) || (redMask & blueMask) || (greenMask & blueMask))
        return false;
    // Written only after every check, so a refusal leaves the caller's format unchanged.
    out = f;
    return true;
}
