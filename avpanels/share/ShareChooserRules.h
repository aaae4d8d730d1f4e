#pragma once
// The share chooser's result without a window: the row picked (row 0 the
// desktop), the quality box, or region sharing. CAppshareDlg (to come) calls it.

#include "AMFVariant.h"

#include <cstdint>
#include <string>
#include <vector>

struct ShareChooserRow
{
    std::string name;     // the row's text
    uint32_t window = 0;  // 0 for the desktop
};

// The quality box keeps the order its two texts are added in, with the kind
// as item data, so "low" gives kind 1 in every language (a sorted box would
// put the low-quality text first where it sorts first).
enum ShareKind : int { kShareProgramHigh = 0, kShareProgramLow = 1, kShareRegion = 2 };

struct ShareChooserResult
{
    bool accepted = false;   // false: the message is shown and the chooser stays open
    std::string message;     // the message box text when not accepted
    int kind = 0;
    uint32_t window = 0;
    std::string name;
};

// `programChosen`: radio 1399 (a program) rather than 1169 (a region);
// `selected`: the list's selected row, -1 for none; `qualityKind`: the item
// data of the quality box's selection.
ShareChooserResult ChooseShare(bool programChosen, const std::vector<ShareChooserRow>& rows, int selected,
                               int qualityKind);

// The chooser's rows: the desktop first (window 0), then the media client's
// shareable windows ({"hWnd", "Name"}) in its order; entries without a
// window are left out, as the desktop is already row 0.
std::vector<ShareChooserRow> ShareChooserRowsOf(const std::string& desktopName, const AMFVariant& windows);

// What the chooser tells when no program is selected.
inline constexpr const char* kChooserNoSelection = "请选择要共享的程序！";
