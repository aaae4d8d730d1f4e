// The ring's counter and records are written by another thread that a fault could
// leave in any state; reading must stay inside the ring and the screen.
#include "CChangeAccumulator.h"
#include "CClippedChangeTracker.h"
#include "DamageRingReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    std::uint32_t lastRead = 0;
    std::memcpy(&lastRead, data, 4);
    data += 4;
    size -= 4;
    // The input is the front of the ring; the rest stays zero.
    std::vector<std::uint8_t> ring(DamageRingLayout::kFramebufferOffset, 0);
    std::memcpy(ring.data(), data, std::min(size, ring.size()));
    DamageRingReader reader;
    if (!reader.Attach(ring.data(), ring.size()))
        return 0;
    reader.SetLastRead(lastRead % 2001);
    const ScreenRect screen { 0, 0, 1280, 1024 };
    CChangeAccumulator accumulator;
    accumulator.SetCopyEnabled(lastRead & 0x10000);
    CClippedChangeTracker tracker(accumulator, CRegion(screen));
    CRegion candidates;
    reader.Read(screen, candidates, tracker);
    for (const ScreenRect& r : candidates.Rects())
        if (r.Intersect(screen) != r)
            __builtin_trap();
    UpdateLists lists;
    accumulator.GetUpdateInfo(lists);
    return 0;
}
