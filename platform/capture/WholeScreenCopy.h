#pragma once
// One copy of the whole screen as 32-bit 0x00RRGGBB pixels, rows packed
// (width * 4 bytes): the frozen picture the screenshot overlay shows while
// the user cuts a rectangle out of it. Any depth the server offers in true
// colour is converted through the visual's masks.

#include <cstdint>
#include <vector>

class XScreenConnection;

struct WholeScreenCopy {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // False (and nothing kept) when the screen cannot be read.
    bool Take(const XScreenConnection& connection);
};
