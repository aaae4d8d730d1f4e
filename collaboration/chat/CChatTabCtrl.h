#pragma once
// The chat area's tab strip: the blinking, closable tabs of CTabCtrlEx, each
// at least 70 pixels wide and wide enough for its whole caption and close
// icon in every language (the tab bitmaps alone are narrower than "全体チャット").

#include "CTabCtrlEx.h"

class CChatTabCtrl : public CTabCtrlEx
{
    Q_OBJECT
public:
    static constexpr int kMinTabWidth = 70;
    static constexpr int kTabHeight = 25;

    explicit CChatTabCtrl(QWidget* parent = nullptr) : CTabCtrlEx(parent) {}

protected:
    QSize tabSizeHint(int index) const override;
};
