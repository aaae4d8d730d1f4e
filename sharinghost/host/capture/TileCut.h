#pragma once

#include "ScreenRect.h"

#include <vector>

// Cuts rectangles on a screen-aligned grid of tile × tile pixels, each rectangle's
// pieces top to bottom, left to right; the pieces cover exactly what the input did.
std::vector<ScreenRect> CutIntoTiles(const std::vector<ScreenRect>& rects, int tile);
