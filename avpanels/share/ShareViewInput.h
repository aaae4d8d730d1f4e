#pragma once
// What the viewer frame sends while it watches a host share: its pointer in
// the share's own coordinates and its keys as X keysyms. The picture is shown
// centred at its own size, or scaled down to fit the frame keeping its aspect
// when it is larger (as the media window paints it), so a point of the frame maps back through the same fit. The
// media client passes them on only while this viewer has been given control.

#include <cstdint>

namespace ShareViewInput {

struct Fit
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a picture of shareWidth x shareHeight shows in a view of that size.
Fit FitOf(int shareWidth, int shareHeight, int viewWidth, int viewHeight);

struct SharePoint
{
    bool valid = false; // false while no picture is shown
    int x = 0;
    int y = 0;
};
// The share's pixel under a point of the view; points beside the picture
// clamp to its edge.
SharePoint ToShare(int shareWidth, int shareHeight, int viewWidth, int viewHeight, int x, int y);

// Qt's mouse buttons (left 1, right 2, middle 4) as the X button mask
// (left 1, middle 2, right 4).
int ButtonMaskOf(unsigned qtButtons);

// The keysym of a key: the window system's own when it gave one, else the
// named keys' table, else the Latin-1 character (whose keysym is its code);
// 0 when none fits.
uint32_t KeysymOf(int qtKey, uint32_t nativeKeysym, char32_t character);

} // namespace ShareViewInput
