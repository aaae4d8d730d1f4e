#include "ShareViewInput.h"

#include <algorithm>
#include <array>

namespace ShareViewInput {

namespace {

struct NamedKey
{
    int qtKey;
    uint32_t keysym;
};

// Qt::Key values of the keys without a character, and their X keysyms.
constexpr std::array kNamedKeys = {
    NamedKey{0x01000000, 0xFF1B}, // Escape
    NamedKey{0x01000001, 0xFF09}, // Tab
    NamedKey{0x01000003, 0xFF08}, // Backspace
    NamedKey{0x01000004, 0xFF0D}, // Return
    NamedKey{0x01000005, 0xFF8D}, // Enter (keypad)
    NamedKey{0x01000006, 0xFF63}, // Insert
    NamedKey{0x01000007, 0xFFFF}, // Delete
    NamedKey{0x01000010, 0xFF50}, // Home
    NamedKey{0x01000011, 0xFF57}, // End
    NamedKey{0x01000012, 0xFF51}, // Left
    NamedKey{0x01000013, 0xFF52}, // Up
    NamedKey{0x01000014, 0xFF53}, // Right
    NamedKey{0x01000015, 0xFF54}, // Down
    NamedKey{0x01000016, 0xFF55}, // PageUp
    NamedKey{0x01000017, 0xFF56}, // PageDown
    NamedKey{0x01000020, 0xFFE1}, // Shift
    NamedKey{0x01000021, 0xFFE3}, // Control
    NamedKey{0x01000023, 0xFFE9}, // Alt
};

} // namespace

Fit FitOf(int shareWidth, int shareHeight, int viewWidth, int viewHeight)
{
    Fit fit;
    if (shareWidth <= 0 || shareHeight <= 0 || viewWidth <= 0 || viewHeight <= 0)
        return fit;
    // A share that fits keeps its own size, centred: a small window is not
    // blown up. A larger one shrinks keeping its aspect, as QSize::scaled
    // with Qt::KeepAspectRatio: the width fills unless the height would overflow.
    if (shareWidth <= viewWidth && shareHeight <= viewHeight) {
        fit.width = shareWidth;
        fit.height = shareHeight;
        fit.x = (viewWidth - fit.width) / 2;
        fit.y = (viewHeight - fit.height) / 2;
        return fit;
    }
    const int64_t heightAtFullWidth = int64_t(viewWidth) * shareHeight / shareWidth;
    if (heightAtFullWidth <= viewHeight) {
        fit.width = viewWidth;
        fit.height = int(heightAtFullWidth);
    } else {
        fit.width = int(int64_t(viewHeight) * shareWidth / shareHeight);
        fit.height = viewHeight;
    }
    fit.x = (viewWidth - fit.width) / 2;
    fit.y = (viewHeight - fit.height) / 2;
    return fit;
}

SharePoint ToShare(int shareWidth, int shareHeight, int viewWidth, int viewHeight, int x, int y)
{
    SharePoint point;
    const Fit fit = FitOf(shareWidth, shareHeight, viewWidth, viewHeight);
    if (fit.width <= 0 || fit.height <= 0)
        return point;
    point.valid = true;
    point.x = std::clamp(int(int64_t(x - fit.x) * shareWidth / fit.width), 0, shareWidth - 1);
    point.y = std::clamp(int(int64_t(y - fit.y) * shareHeight / fit.height), 0, shareHeight - 1);
    return point;
}

int ButtonMaskOf(unsigned qtButtons)
{
    int mask = 0;
    if (qtButtons & 0x1)
        mask |= 1;
    if (qtButtons & 0x4)
        mask |= 2;
    if (qtButtons & 0x2)
        mask |= 4;
    return mask;
}

uint32_t KeysymOf(int qtKey, uint32_t nativeKeysym, char32_t character)
{
    if (nativeKeysym != 0)
        return nativeKeysym;
    for (const NamedKey& key : kNamedKeys) {
        if (key.qtKey == qtKey)
            return key.keysym;
    }
    if (character >= 0x20 && character <= 0xFF && character != 0x7F)
        return uint32_t(character);
    return 0;
}

} // namespace ShareViewInput
