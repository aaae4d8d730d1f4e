#pragma once

#include "Colorref.h"

// The system colour indices the controls paint with (Windows numbering, which
// the colour overrides of the skinned menus keep).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;

// The program's system colours: the classic desktop scheme, so every control
// looks the same whatever the desktop theme. Unknown indices give 0.
COLORREF GetSysColor(int index);
// Changes one system colour for the rest of the process (a theme change).
void SetSysColor(int index, COLORREF color);
// Back to the classic scheme.
void ResetSysColors();
