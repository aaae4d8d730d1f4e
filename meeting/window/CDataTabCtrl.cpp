#include "CDataTabCtrl.h"

#include <algorithm>

void CDataTabCtrl::SetDocumentCaption(int index, const QString& name)
{
    setTabToolTip(index, name);
    setTabText(index, name);
}

bool CDataTabCtrl::HoldsDocumentName(int index) const
{
    const QString tip = tabToolTip(index);
    return !tip.isEmpty() && tip == tabText(index);
}

QSize CDataTabCtrl::WholeCaptionSize(int index) const
{
    const QSize bitmaps = CTabCtrlEx::tabSizeHint(index);
    const QSize caption = QTabBar::tabSizeHint(index);
    return QSize(std::max({bitmaps.width(), caption.width(), kMinTabWidth}), std::max(bitmaps.height(), kTabHeight));
}

QSize CDataTabCtrl::tabSizeHint(int index) const
{
    QSize size = WholeCaptionSize(index);
    if (!HoldsDocumentName(index))
        return size;
    int others = 0;
    for (int tab = 0; tab < count(); ++tab)
        if (tab != index && isTabVisible(tab))
            others += WholeCaptionSize(tab).width();
    size.setWidth(std::max(kMinTabWidth, std::min(size.width(), width() - others)));
    return size;
}
