// Gallery pages of the skinned controls: button, tab strip, splitter, edit
// box and tool tip, each in its main states.
#include "BitmapResources.h"
#include "CButtonEx.h"
#include "CEditEx.h"
#include "CSplitterBar.h"
#include "CTabCtrlEx.h"
#include "CToolTipCtrlEx.h"
#include "GalleryRegistry.h"
#include "SkinKit.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#if __has_include("LanguageTexts.h")
#include "LanguageTexts.h"
#define GALLERY_HAS_LANGUAGE_TEXTS 1
#endif

namespace {

// Prepares the background behind a control: the host's size becomes the picture's size, and its
// Window colour is the skin's dialog colour. The returned pointer is the host itself, which stays
// the caller's.
QWidget* Panel(QWidget& host, QSize size)
{
    host.resize(size);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, ColorrefToQColor(dsGetColor(QStringLiteral("dialog.bk"))));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    return &host;
}

void Hover(QWidget& widget)
{
    // The event goes straight to the widget, so no real pointer is needed. sendEvent delivers it
    // before returning and does not take ownership, which is why it may live on the stack and the
    // next Shot already shows the result. The widget must be larger than 4 pixels each way for the
    // point to lie inside.
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), widget.mapToGlobal(QPointF(4, 4)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

QPixmap Swatch(QColor color)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so the corners outside the circle must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(color.darker());
    // 14 pixels from offset 1 leave a one-pixel rim in the 16-pixel pixmap, so the outline is not
    // cut off.
    painter.drawEllipse(1, 1, 14, 14);
    return pixmap;
}

} // namespace

GALLERY_PAGE("button")
{
    QWidget host;
    Panel(host, {140, 50});
    // Declared after its host, so it is destroyed first and leaves the host's child list. In the
    // opposite order the host would try to delete an object on the stack. The other pages keep the
    // same order.
    CButtonEx button(&host);
    button.setGeometry(10, 10, 120, 30);
    button.setText(context.Text(QStringLiteral("Apply"), QStringLiteral("应用")));
    button.SetImageIconHandles(Swatch(QColor(40, 140, 220)), QPixmap(), true);
    host.show();
    context.Shot(QStringLiteral("flat-idle"), host);
    Hover(button);
    context.Shot(QStringLiteral("flat-hover"), host);
    button.setDown(true);
    context.Shot(QStringLiteral("flat-pressed"), host);
    // The states build on each other, so pressed and hover are both undone before the disabled
    // picture. The hover came from a sent event, so a Leave event is sent by hand to end it.
    button.setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    button.setEnabled(false);
    context.Shot(QStringLiteral("flat-disabled"), host);
    button.setEnabled(true);

    button.SetFlatLook(false);
    context.Shot(QStringLiteral("classic-idle"), host);
    // The default-button style set here stays, so the pressed picture below shows a default button
    // too.
    button.PreSubclassWindow(CButtonEx::BS_DEFPUSHBUTTON);
    context.Shot(QStringLiteral("classic-default"), host);
    button.setDown(true);
    context.Shot(QStringLiteral("classic-pressed"), host);
}

GALLERY_PAGE("button-swatch")
{
    // The caption settings use the button as a colour swatch.
    QWidget host;
    Panel(host, {80, 40});
    CButtonEx button(&host);
    button.setGeometry(10, 8, 60, 24);
    // Each colour slot gets the same red, so no state falls back to a colour that the page did not
    // set.
    for (int i = 0; i < CButtonEx::BTNST_MAX_COLORS; ++i)
        button.SetColor(i, RGB(230, 60, 40));
    host.show();
    context.Shot(QStringLiteral("idle"), host);
    Hover(button);
    context.Shot(QStringLiteral("hover"), host);
}

GALLERY_PAGE("button-check")
{
    QWidget host;
    Panel(host, {140, 50});
    CButtonEx button(&host);
    button.setGeometry(10, 10, 120, 30);
    button.PreSubclassWindow(CButtonEx::BS_AUTOCHECKBOX);
    button.setText(context.Text(QStringLiteral("Mute"), QStringLiteral("静音")));
    host.show();
    context.Shot(QStringLiteral("unchecked"), host);
    button.SetChecked(1);
    context.Shot(QStringLiteral("checked"), host);
}

GALLERY_PAGE("tabs")
{
    QWidget host;
    Panel(host, {420, 30});
    CTabCtrlEx tabs(&host);
    tabs.SetSelBitmap(IDB_TAB_DATA_SELECTED).SetNormalBitmap(IDB_TAB_DATA_NORMAL).SetFlashBitmap(IDB_TAB_FLASH);
    const QStringList names = context.IsChinese()
                                  ? QStringList{QStringLiteral("白板"), QStringLiteral("文档"), QStringLiteral("网页"),
                                                QStringLiteral("共享屏幕")}
                                  : QStringList{QStringLiteral("Whiteboard"), QStringLiteral("Documents"),
                                                QStringLiteral("Web page"),
                                                QStringLiteral("Screen")};
    for (const QString& name : names)
        tabs.addTab(name);
    tabs.setGeometry(0, 2, 420, 25);
    host.show();
    context.Shot(QStringLiteral("normal"), host);
    tabs.SetTabFlash(2, 1);
    context.Shot(QStringLiteral("blink-on"), host);
    context.Shot(QStringLiteral("blink-off"), host);
    tabs.setCurrentIndex(3);
    context.Shot(QStringLiteral("last-selected"), host);
}

GALLERY_PAGE("splitter")
{
    QWidget host;
    Panel(host, {200, 80});
    QWidget left(&host);
    // The three parts fill the 200-pixel host without a gap: left covers x 0 to 98, the bar 99 and
    // 100, right 101 to 199.
    left.setGeometry(0, 0, 99, 80);
    left.setStyleSheet(QStringLiteral("background: #dfe8f2"));
    CSplitterBar bar(&host);
    bar.setGeometry(99, 0, 2, 80);
    QWidget right(&host);
    right.setGeometry(101, 0, 99, 80);
    right.setStyleSheet(QStringLiteral("background: #f2efe4"));
    bar.SetWindowsBefore({&left});
    bar.SetWindowsAfter({&right});
    bar.SetKeepBefore(20);
    bar.SetKeepAfter(20);
    host.show();
    context.Shot(QStringLiteral("idle"), host);
    // Positions are local to the bar: x 1 is host x 100. For a press, the button is named both as
    // the cause and as held down.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 40), bar.mapToGlobal(QPointF(1, 40)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
    // A move has no causing button but still reports the left one as held, which marks it as a
    // drag. Local x -39 is 40 pixels left of the press, host x 60, well above the 20 given to
    // SetKeepBefore.
    QMouseEvent move(QEvent::MouseMove, QPointF(-39, 40), bar.mapToGlobal(QPointF(-39, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    context.Shot(QStringLiteral("dragging"), host);
    // The held buttons no longer include the released one, so the last argument pair is
    // LeftButton, then NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-39, 40), bar.mapToGlobal(QPointF(-39, 40)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &release);
    context.Shot(QStringLiteral("dropped"), host);
}

GALLERY_PAGE("edit")
{
    // The menu texts are static and outlast this page, so they are set again on each run, once for
    // each language.
    CEditEx::SetMenuTexts(context.IsChinese()
                              ? EditMenuTexts{QStringLiteral("撤销"), QStringLiteral("剪切"), QStringLiteral("复制"),
                                              QStringLiteral("粘贴"), QStringLiteral("删除"), QStringLiteral("全选")}
                              : EditMenuTexts{QStringLiteral("Undo"), QStringLiteral("Cut"), QStringLiteral("Copy"),
                                              QStringLiteral("Paste"), QStringLiteral("Delete"),
                                              QStringLiteral("Select all")});
#ifdef GALLERY_HAS_LANGUAGE_TEXTS
    // The Cut text stands for all six: when it is empty the language texts count as not loaded and
    // the page's own texts stay.
    if (!g_EDITEX_menu_Cut.isEmpty())
        CEditEx::SetMenuTexts({g_EDITEX_menu_Undo, g_EDITEX_menu_Cut, g_EDITEX_menu_Copy, g_EDITEX_menu_Paste,
                               g_EDITEX_menu_Delete, g_EDITEX_menu_SelectAll});
#endif
    QWidget host;
    Panel(host, {220, 40});
    CEditEx edit(&host);
    edit.setGeometry(10, 8, 200, 24);
    edit.setText(context.Text(QStringLiteral("meeting room 42"), QStringLiteral("会议室 42")));
    // Seven characters select "meeting" in the English text. The Chinese text has only six, so
    // there the whole text is selected.
    edit.setSelection(0, 7);
    host.show();
    context.Shot(QStringLiteral("selected"), host);
    std::unique_ptr<QMenu> menu = edit.BuildContextMenu();
    dsSkinMenu(menu.get());
    // popup() returns at once, where exec() would block the page until the menu closes. The events
    // are then processed so that the menu is shown before the picture.
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    // The menu is a window of its own and would not appear in a picture of the host.
    context.Shot(QStringLiteral("context-menu"), *menu);
    menu->hide();
}

GALLERY_PAGE("tooltip")
{
    // The tip has no host: it is a top-level window and is photographed itself.
    CToolTipCtrlEx tip;
    tip.RemoveBorder();
    tip.SetTipBkColor(RGB(255, 255, 225));
    tip.SetTipTextColor(RGB(0, 0, 0));
    tip.ShowTip(context.Text(QStringLiteral("Open the camera"), QStringLiteral("打开摄像头")), QPoint(0, 0));
    context.Shot(QStringLiteral("shown"), tip);
    tip.hide();
}
