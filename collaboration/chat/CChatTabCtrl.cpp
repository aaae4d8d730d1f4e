#include "CChatTabCtrl.h"

#include "SkinKit.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// The caption's margins and the close icon with its gap, as CTabCtrlEx paints them.
constexpr int kCaptionMargins = 12;
constexpr int kCloseIconSpace = 20;

} // namespace

QSize CChatTabCtrl::tabSizeHint(int index) const
{
    const QSize bitmaps = CTabCtrlEx::tabSizeHint(index);
    const QFontMetrics metrics(dsGetFont(QStringLiteral("default")));
    // Only private tabs (item data a user id, not 0) carry a close icon.
    const int close = tabData(index).toUInt() != 0 ? kCloseIconSpace : 0;
    const int caption = metrics.horizontalAdvance(tabText(index)) + kCaptionMargins + close;
    // The style's own measure too, with its padding, for the widget's font.
    const int styled = QTabBar::tabSizeHint(index).width() + close;
    return QSize(std::max({bitmaps.width(), caption, styled, kMinTabWidth}), std::max(bitmaps.height(), kTabHeight));
}
