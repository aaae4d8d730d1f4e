#pragma once

#include "CRegion.h"
#include "CaptureBuffers.h"

#include <cstdint>
#include <vector>

// Paints what does not belong to a window share in the send buffer: changed areas
// outside the shared windows with the first mask colour, shared windows that other
// processes' windows cover with the second.
class ShareMask {
public:
    struct Window {
        CRegion region;
        bool shared;
    };

    // Windows from the top of the stacking order down. Others count only above the
    // topmost shared window; covered = shared ∩ others, and shared loses the covered part.
    static void Regions(const std::vector<Window>& topToBottom, CRegion& shared, CRegion& covered);
    // The byte every pixel byte gets: at 16 bits the mask colour's low byte, at 32
    // bits 0xC0 for pass 1 and 0xB4 for pass 2.
    static std::uint8_t FillByte(int bytesPerPixel, int pass, std::uint32_t first, std::uint32_t second);
    static void Apply(CaptureBuffers& buffers, const CRegion& changed, const CRegion& shared, const CRegion& covered,
                      std::uint32_t first, std::uint32_t second);
};
