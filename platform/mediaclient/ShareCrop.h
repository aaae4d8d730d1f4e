#pragma once
// The part of a host share's picture that shows the shared window. The host
// sends the whole screen and fills what lies outside the shared window with
// one colour (a grey); a viewer shows the window, not the screen around it.

#include <cstdint>
#include <vector>

struct ShareArea
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ShareArea&) const = default;
};

class ShareCrop
{
public:
    // The bounding box of what is not the outside fill (0x00RRGGBB pixels,
    // `width` a row). The fill is the colour three of the four corners share;
    // without one, or for the whole desktop, the whole picture.
    static ShareArea SharedWindowArea(const std::vector<uint32_t>& pixels, int width, int height, bool wholeDesktop);
    // The area's rows of the picture.
    static std::vector<uint32_t> Cut(const std::vector<uint32_t>& pixels, int width, const ShareArea& area);
};
