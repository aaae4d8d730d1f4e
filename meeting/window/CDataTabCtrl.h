#pragma once
// The data area's tab strip: CTabCtrlEx with tabs at least 100 x 25 pixels
// and never narrower than their caption, whatever the bitmaps' size.

#include "CTabCtrlEx.h"

class CDataTabCtrl : public CTabCtrlEx
{
    Q_OBJECT
public:
    static constexpr int kMinTabWidth = 100;
    static constexpr int kTabHeight = 25;

    using CTabCtrlEx::CTabCtrlEx;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};
