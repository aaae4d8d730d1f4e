/*
 * Works out which parts of a window share are visible or covered, then overwrites the rest in the
 * send buffer. Regions supplies the two areas that Apply paints by.
 */
#include "ShareMask.h"

void ShareMask::Regions(const std::vector<Window>& topToBottom, CRegion& shared, CRegion& covered)
{
    CRegion others;
    shared.Clear();
    bool sharedSeen = false;
    for (const Window& w : topToBottom) {
        if (w.shared) {
            shared = shared.Union(w.region);
            sharedSeen = true;
        } else if (!sharedSeen) {
            // A window below the first shared one is skipped, even if it lies above another shared
            // window.
            others = others.Union(w.region);
        }
    }
    covered = shared.Intersect(others);
    shared = shared.Subtract(covered);
}

std::uint8_t ShareMask::FillByte(int bytesPerPixel, int pass, std::uint32_t first, std::uint32_t second)
{
    if (bytesPerPixel == 2)
        return static_cast<std::uint8_t>((pass == 1 ? first : second) & 0xFF);
    return pass == 1 ? 0xC0 : 0xB4;
}

void ShareMask::Apply(CaptureBuffers& buffers, const CRegion& changed, const CRegion& shared, const CRegion& covered,
                      std::uint32_t first, std::uint32_t second)
{
    const CRegion screen(buffers.Screen());
    const std::uint8_t one = FillByte(buffers.BytesPerPixel(), 1, first, second);
    const std::uint8_t two = FillByte(buffers.BytesPerPixel(), 2, first, second);
    for (const ScreenRect& r : changed.Subtract(shared).Intersect(screen).Rects())
        buffers.FillSend(r, one);
    // Painted second because covered areas are no longer in shared: where they changed, the first
    // pass has already filled them. They are filled whether or not they changed.
    for (const ScreenRect& r : covered.Intersect(screen).Rects())
        buffers.FillSend(r, two);
}
