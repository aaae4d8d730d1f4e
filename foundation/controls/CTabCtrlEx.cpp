#include "CTabCtrlEx.h"

#include "BitmapResources.h"
#include "SkinKit.h"
#include "TextElision.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kCaptionLimit = 255;
constexpr int kCloseIconSize = 12;

} // namespace

CTabCtrlEx::CTabCtrlEx(QWidget* parent)
    : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideRight);
    // The captions are drawn in the skin's font: sizes are measured in it too.
    setFont(dsGetFont(QStringLiteral("default")));
    QPixmap icon = LoadBitmapResource(IDB_TAB_CLOSE);
    if (!icon.isNull()) {
        // The first 12 x 12 image, white as its mask colour.
        QImage image = icon.copy(0, 0, kCloseIconSize, kCloseIconSize).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                    line[x] = 0;
            }
        }
        m_closeIcon = QPixmap::fromImage(image);
    }
}

CTabCtrlEx::~CTabCtrlEx() = default;

CTabCtrlEx& CTabCtrlEx::SetSelBitmap(int id)
{
    m_nSelBitmap = id;
    return *this;
}

CTabCtrlEx& CTabCtrlEx::SetNormalBitmap(int id)
{
    m_nNormalBitmap = id;
    return *this;
}

CTabCtrlEx& CTabCtrlEx::SetFlashBitmap(int id)
{
    m_nFlashBitmap = id;
    return *this;
}

void CTabCtrlEx::SetTabFlash(int tab, int flashing)
{
    auto it = m_flash.find(tab);
    if (it != m_flash.end()) {
        it->second->flashing = flashing;
    } else {
        auto record = std::make_unique<FlashRecord>();
        record->flashing = flashing;
        record->tab = tab;
        m_flash[tab] = std::move(record);
    }
    update();
}

void CTabCtrlEx::DeleteTab(int tab)
{
    m_flash.erase(tab);
    // The records of later tabs follow their tabs down one index, so the tab
    // that blinked still blinks and no other tab starts.
    std::map<int, std::unique_ptr<FlashRecord>> moved;
    for (auto& [index, record] : m_flash) {
        int newIndex = index > tab ? index - 1 : index;
        record->tab = newIndex;
        moved[newIndex] = std::move(record);
    }
    m_flash = std::move(moved);
    removeTab(tab);
}

const CTabCtrlEx::FlashRecord* CTabCtrlEx::GetFlashRecord(int tab) const
{
    auto it = m_flash.find(tab);
    return it == m_flash.end() ? nullptr : it->second.get();
}

QRect CTabCtrlEx::CloseIconRect(int tab) const
{
    QRect r = tabRect(tab);
    const int right = r.left() + r.width();
    const int w = m_closeIcon.isNull() ? kCloseIconSize : m_closeIcon.width();
    const int h = m_closeIcon.isNull() ? kCloseIconSize : m_closeIcon.height();
    return QRect(right - 5 - w, r.top() + 2, w, h);
}

QRect CTabCtrlEx::CloseHitRect(int tab) const
{
    return CloseIconRect(tab).adjusted(-4, -2, 2, 4);
}

QSize CTabCtrlEx::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    // The background bitmaps fix the tab size.
    QPixmap background = LoadBitmapResource(m_nNormalBitmap ? m_nNormalBitmap : m_nSelBitmap);
    if (!background.isNull())
        return background.size();
    return QSize(std::max(size.width(), 80), std::max(size.height(), 25));
}

QRect CTabCtrlEx::BackgroundRect(int tab) const
{
    // Stretched across the whole tab: a tab wider than its bitmap (a long
    // caption) keeps its caption on the bitmap, never white on the strip.
    return tabRect(tab);
}

QRect CTabCtrlEx::CaptionRect(int tab) const
{
    return CaptionRect(tab, CloseIconsWanted(tab) && !m_closeIcon.isNull());
}

QRect CTabCtrlEx::CaptionRect(int tab, bool closeIcon) const
{
    QRect caption = BackgroundRect(tab);
    if (closeIcon)
        caption.setRight(CloseIconRect(tab).left() - 2 - 1);
    return caption.adjusted(3, 0, -3, 0);
}

bool CTabCtrlEx::CloseIconsWanted(int tab) const
{
    if (!m_bCloseIcons)
        return false;
    QWidget* parent = parentWidget();
    return SendMessage(parent, WM_TABEX_NOCLOSEBUTTON, static_cast<WPARAM>(tab), 0) == 0;
}

void CTabCtrlEx::paintEvent(QPaintEvent*)
{
    // QWidget painting is double-buffered already: one fill, then every tab.
    QPainter painter(this);
    painter.fillRect(rect(), ColorrefToQColor(dsGetColor(QStringLiteral("dialog.bk"))));
    for (int i = 0; i < count(); ++i)
        PaintTab(painter, i);
}

void CTabCtrlEx::PaintTab(QPainter& painter, int index)
{
    QRect r = tabRect(index);
    const QString caption = tabText(index).left(kCaptionLimit - 1);
    const bool selected = index == currentIndex();

    int bitmap = m_nNormalBitmap;
    if (selected) {
        bitmap = m_nSelBitmap;
    } else {
        auto it = m_flash.find(index);
        if (it != m_flash.end() && it->second->flashing) {
            // The blink phase advances once per paint.
            bitmap = it->second->phase ? m_nFlashBitmap : m_nNormalBitmap;
            it->second->phase = !it->second->phase;
        }
    }
    QPixmap background = LoadBitmapResource(bitmap);
    if (!background.isNull()) {
        const QRect covered = BackgroundRect(index);
        painter.save();
        painter.setClipRect(r);
        painter.drawPixmap(QRect(covered.topLeft(), QSize(covered.width(), background.height())), background);
        painter.restore();
    }

    // The parent is asked once per painted tab.
    const bool closeIcon = CloseIconsWanted(index) && !m_closeIcon.isNull();
    if (closeIcon)
        painter.drawPixmap(CloseIconRect(index).topLeft(), m_closeIcon);

    const QRect textRect = CaptionRect(index, closeIcon);
    painter.setPen(Qt::white);
    painter.setFont(font());
    // A caption whose whole text is the tab's tool tip is shortened on
    // purpose; any other shortened caption is a fault the gallery reports.
    const QString shown = tabToolTip(index) == caption
        ? painter.fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width())
        : TextElision::Elide(painter.fontMetrics(), caption, textRect.width(), this);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void CTabCtrlEx::mousePressEvent(QMouseEvent* event)
{
    // A press that ends as a close request must not also select the tab.
    m_swallowRelease = false;
    if (event->button() == Qt::LeftButton) {
        for (int i = 0; i < count(); ++i) {
            if (CloseHitRect(i).contains(event->position().toPoint())) {
                m_swallowRelease = true;
                return;
            }
        }
    }
    if (event->button() == Qt::MiddleButton) {
        m_swallowRelease = true;
        return;
    }
    QTabBar::mousePressEvent(event);
}

void CTabCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        for (int i = 0; i < count(); ++i) {
            if (tabRect(i).contains(point)) {
                SendMessage(parentWidget(), WM_TABEX_CLOSETAB, static_cast<WPARAM>(i), 0);
                return;
            }
        }
    } else if (event->button() == Qt::LeftButton) {
        for (int i = 0; i < count(); ++i) {
            if (CloseHitRect(i).contains(point)) {
                SendMessage(parentWidget(), WM_TABEX_CLOSETAB, static_cast<WPARAM>(i), 0);
                return;
            }
        }
    }
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

void CTabCtrlEx::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    SkinScrollArrows();
    FitScrollArrows();
    update();
}

void CTabCtrlEx::FitScrollArrows()
{
    // The strip, like a tab control, may cover its pages too; Qt makes its
    // scroll buttons as tall as the strip, which puts their arrows behind
    // the page. They keep to the row of tabs.
    if (count() == 0)
        return;
    const int row = tabRect(0).bottom() + 1;
    for (QToolButton* arrow : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect box = arrow->geometry();
        if (box.top() < row && box.bottom() >= row)
            arrow->setGeometry(box.left(), box.top(), box.width(), row - box.top());
    }
}

void CTabCtrlEx::SkinScrollArrows()
{
    if (m_scrollArrowsSkinned)
        return;
    const auto arrows = findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (QToolButton* arrow : arrows)
        dsSkinWindow(arrow, SKIN_SPIN, QStringLiteral("spinbtnHorz"), 1);
    m_scrollArrowsSkinned = !arrows.isEmpty();
}
