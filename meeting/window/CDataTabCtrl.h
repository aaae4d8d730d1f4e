#pragma once
// The data area's tab strip: CTabCtrlEx with tabs at least 100 x 25 pixels
// and as wide as their caption in the skin's font while the strip has room
// (DataTabWidths: in a shorter strip they narrow, their captions whole, so
// that none hides behind the scroll arrows). A tab whose tool tip holds its
// whole caption shows a document's name: it takes only the room the other
// tabs leave and shortens the name when it cannot fit, its full name in the
// tool tip.

#include "CTabCtrlEx.h"
#include "DataTabWidths.h"

class CDataTabCtrl : public CTabCtrlEx
{
    Q_OBJECT
public:
    static constexpr int kMinTabWidth = DataTabWidths::kMinTabWidth;
    static constexpr int kTabHeight = 25;

    using CTabCtrlEx::CTabCtrlEx;

    // Shows a document's name on that tab, shortened if need be, with its full name as tool tip.
    void SetDocumentCaption(int index, const QString& name);
    bool HoldsDocumentName(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

private:
    // The size the tab's bitmaps and whole caption ask for.
    QSize WholeCaptionSize(int index) const;
    // The least width that shows the caption whole.
    int LeastWidth(int index) const;
};
