#pragma once
// Colours stay 32-bit COLORREF values (0x00BBGGRR) wherever they are stored or
// exchanged; they become QColor only at the moment of drawing.

#include <QColor>

#include <cstdint>

using COLORREF = uint32_t;

constexpr COLORREF RGB(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

constexpr int GetRValue(COLORREF color) { return static_cast<int>(color & 0xFF); }
constexpr int GetGValue(COLORREF color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF color) { return static_cast<int>((color >> 16) & 0xFF); }

inline QColor ColorrefToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Alpha is dropped: a COLORREF has no room for it.
inline COLORREF QColorToColorref(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}
