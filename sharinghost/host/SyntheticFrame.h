#pragma once

#include "UpdateInfo.h"

#include <cstdint>
#include <vector>

// One picture the synthetic source plays: 32-bit pixels 0x00RRGGBB, and
// optionally the areas that moved since the previous picture (destinations and
// the delta), which it reports as copies.
struct SyntheticFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<UpdateRect> copied;
    int copyDeltaX = 0;
    int copyDeltaY = 0;
};
