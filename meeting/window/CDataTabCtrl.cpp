/*
 * Sizes the tabs by negotiation: every width query gathers the wishes of all visible tabs and lets
 * DataTabWidths::Fit share out the strip, so changing one caption can change the width of its
 * neighbours.
 */
#include "CDataTabCtrl.h"

#include <algorithm>

void CDataTabCtrl::SetDocumentCaption(int index, const QString& name)
{
    // The tool tip goes in first because setTabText lays the bar out anew, and HoldsDocumentName
    // must already find both equal.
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

int CDataTabCtrl::LeastWidth(int index) const
{
    // The caption's room is the tab less 3 pixels each side; a few more keep
    // it off the tab's edges.
    constexpr int kCaptionMargin = 16;
    return fontMetrics().horizontalAdvance(tabText(index)) + kCaptionMargin;
}

QSize CDataTabCtrl::tabSizeHint(int index) const
{
    std::vector<DataTabWish> wishes;
    size_t asked = 0;
    for (int tab = 0; tab < count(); ++tab) {
        if (!isTabVisible(tab))
            continue;
        if (tab == index)
            asked = wishes.size();
        wishes.push_back({WholeCaptionSize(tab).width(), LeastWidth(tab), HoldsDocumentName(tab)});
    }
    const QSize size = WholeCaptionSize(index);
    if (!isTabVisible(index))
        return size;
    // The result is indexed by place among the visible tabs: with tab 0 hidden, tab 2 reads entry
    // 1.
    return QSize(DataTabWidths::Fit(wishes, width())[asked], size.height());
}
