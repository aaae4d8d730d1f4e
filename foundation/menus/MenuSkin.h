#pragma once

#include "Colorref.h"
#include "IMenuPainter.h"

// Appearance flags of the skinned popup menus.
constexpr int MENU_SKIN_SIDEBAND = 0x2;   // a shaded band along the left edge
constexpr int MENU_SKIN_FLATBORDER = 0x4; // a flat one-colour border instead of a raised one

// Starts recolouring and framing every popup menu of the program. With
// onlyBeforeXp set nothing happens on current systems and false is returned.
bool InitMenuSkin(int flags, int sideBandWidth, bool onlyBeforeXp);
void SetMenuSysColor(int index, COLORREF color);
COLORREF GetMenuSysColor(int index);
void SetMenuPainter(IMenuPainter* painter);
