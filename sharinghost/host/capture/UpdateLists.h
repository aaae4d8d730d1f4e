#pragma once

#include "ScreenRect.h"

#include <vector>

// What one capture cycle produced, as rectangle lists ready for sending.
struct UpdateLists {
    std::vector<ScreenRect> changed;
    std::vector<ScreenRect> second;
    std::vector<ScreenRect> copied;
    int copyDx = 0;
    int copyDy = 0;
};
