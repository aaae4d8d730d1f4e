#pragma once
// Draws the file-transfer panel into a rectangle: white ground, the file
// type's icon centred at the top, the name line under it, and while a
// transfer runs (status 1 or 4) a framed bar filled to the progress, with
// the caption over it.

#include "TransferPanelState.h"

#include <QColor>
#include <QIcon>
#include <QRect>

class QFontMetrics;
class QPainter;

namespace TransferPanelPainter {

// The bar's fill colour, COLORREF 4194143 (red 95, green 255, blue 63).
inline const QColor kBarColour{95, 255, 63};
constexpr int kIconSize = 32;
// Longer texts are cut for drawing; the stored text stays whole.
constexpr int kMaxDrawnText = 511;

bool ShowsBar(std::int32_t status);
QRect IconRect(const QRect& bounds);
QRect NameRect(const QRect& bounds);
QRect BarRect(const QRect& bounds);
QRect InnerBarRect(const QRect& bounds);
// The filled part of the inner bar for a progress of 0..100.
QRect FillRect(const QRect& inner, std::int32_t progress);

// The text as one line of `width` draws it: cut to kMaxDrawnText, then ended
// with an ellipsis when it does not fit.
QString DrawnText(const QFontMetrics& metrics, const QString& text, int width);

void Paint(QPainter& painter, const QRect& bounds, const TransferPanelState& state, const QIcon& icon);

} // namespace TransferPanelPainter
