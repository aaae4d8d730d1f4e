#pragma once

#include "WindowMessage.h"

#include <QPixmap>
#include <QTabBar>

#include <map>
#include <memory>

// Private notifications to the parent, sent synchronously with the tab index
// as wParam. They take numbers of their own so no parent mistakes them for
// system messages.
constexpr UINT WM_TABEX_CLOSETAB = WM_USER + 2620;
// Answer nonzero to draw no close icon on that tab.
constexpr UINT WM_TABEX_NOCLOSEBUTTON = WM_USER + 2621;

// The tab strip of the data and chat areas: tabs painted from bitmaps, unread
// tabs that blink, a close icon per tab.
class CTabCtrlEx : public QTabBar {
    Q_OBJECT
public:
    struct FlashRecord {
        int flashing = 0;
        int phase = 1;
        int tab = 0;
    };

    explicit CTabCtrlEx(QWidget* parent = nullptr);
    ~CTabCtrlEx() override;

    CTabCtrlEx& SetSelBitmap(int id);
    CTabCtrlEx& SetNormalBitmap(int id);
    CTabCtrlEx& SetFlashBitmap(int id);
    void SetTabFlash(int tab, int flashing);
    void DeleteTab(int tab);

    const FlashRecord* GetFlashRecord(int tab) const;
    // The close icon's area of a tab and, grown, where a click counts.
    QRect CloseIconRect(int tab) const;
    QRect CloseHitRect(int tab) const;
    // What a tab's background bitmap covers, and where its caption is drawn:
    // on that background, left of its close icon. The gallery's text check
    // measures captions against the latter.
    QRect BackgroundRect(int tab) const;
    Q_INVOKABLE QRect CaptionRect(int tab) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabLayoutChange() override;
    QSize tabSizeHint(int index) const override;

private:
    void PaintTab(QPainter& painter, int index);
    QRect CaptionRect(int tab, bool closeIcon) const;
    void SkinScrollArrows();
    void FitScrollArrows();
    bool CloseIconsWanted(int tab) const;

    QPixmap m_closeIcon;
    bool m_bCloseIcons = true;
    int m_nSelBitmap = 0;
    int m_nNormalBitmap = 0;
    int m_nFlashBitmap = 0;
    bool m_scrollArrowsSkinned = false;
    std::map<int, std::unique_ptr<FlashRecord>> m_flash;
    bool m_swallowRelease = false;
};
