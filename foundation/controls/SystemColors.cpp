/*
 * Answers system colour lookups from a fixed table with a map of changes laid over it. A lookup
 * tries the map first and the table second, so a changed colour wins until the map is cleared.
 */
#include "SystemColors.h"

#include <array>
#include <map>

namespace {

struct SysColorEntry {
    int index;
    COLORREF color;
};

constexpr std::array<SysColorEntry, 17> kClassicScheme = {{
    {COLOR_SCROLLBAR, RGB(200, 200, 200)},
    {COLOR_MENU, RGB(240, 240, 240)},
    {COLOR_WINDOW, RGB(255, 255, 255)},
    {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
    {COLOR_HIGHLIGHT, RGB(0, 120, 215)},
    {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
    {COLOR_BTNFACE, RGB(240, 240, 240)},
    {COLOR_BTNSHADOW, RGB(160, 160, 160)},
    {COLOR_GRAYTEXT, RGB(109, 109, 109)},
    {COLOR_BTNTEXT, RGB(0, 0, 0)},
    {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW, RGB(105, 105, 105)},
    {COLOR_3DLIGHT, RGB(227, 227, 227)},
    {COLOR_INFOTEXT, RGB(0, 0, 0)},
    {COLOR_INFOBK, RGB(255, 255, 225)},
    {COLOR_MENUHILIGHT, RGB(51, 153, 255)},
    {COLOR_MENUBAR, RGB(240, 240, 240)},
}};

// The map is a function-local static, so it exists from the first call on, even when that call
// comes from another static initialiser.
std::map<int, COLORREF>& Changed()
{
    static std::map<int, COLORREF> changed;
    return changed;
}

} // namespace

COLORREF GetSysColor(int index)
{
    auto it = Changed().find(index);
    if (it != Changed().end())
        return it->second;
    for (const SysColorEntry& entry : kClassicScheme) {
        if (entry.index == index)
            return entry.color;
    }
    // The 0 for an unknown index equals RGB(0, 0, 0), so a caller can't tell it from a real black
    // such as COLOR_WINDOWTEXT.
    return 0;
}

void SetSysColor(int index, COLORREF color) { Changed()[index] = color; }

void ResetSysColors() { Changed().clear(); }
