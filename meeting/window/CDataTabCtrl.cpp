#include "CDataTabCtrl.h"

#include <algorithm>

QSize CDataTabCtrl::tabSizeHint(int index) const
{
    const QSize bitmaps = CTabCtrlEx::tabSizeHint(index);
    const QSize caption = QTabBar::tabSizeHint(index);
    return QSize(std::max({bitmaps.width(), caption.width(), kMinTabWidth}), std::max(bitmaps.height(), kTabHeight));
}
