/*
 * Gives one popup menu the colours of the shared table and draws its frame and optional side band.
 * Attach hooks the menu and applies a style sheet and margins; from then on WindowProc sees its
 * events. On a paint event the menu draws its own items first and PaintFrame then covers the
 * edges; on a show event a submenu may be moved beside its owner. A global custom painter can
 * replace parts of the frame, with the table's colours as the fallback.
 */
#include "CMenuSkinWindow.h"

#include "CMenuColorTable.h"
#include "DrawingUtilities.h"
#include "IMenuPainter.h"
#include "MenuSkin.h"
#include "SystemColors.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>

namespace {

QString Name(COLORREF color) { return ColorrefToQColor(color).name(); }

} // namespace

// The table is held by reference and read again at each paint, so it must outlive this object.
CMenuSkinWindow::CMenuSkinWindow(CMenuColorTable& table, int flags, int sideBandWidth)
    : m_table(table), m_flags(flags), m_sideBandWidth(sideBandWidth)
{
}

CMenuSkinWindow::~CMenuSkinWindow() { Detach(); }

bool CMenuSkinWindow::Attach(QMenu* menu)
{
    if (!menu)
        return false;
    if (!HookWindow(menu))
        return false;
    // Set only once the hook is in place, and before ApplyLook, which uses m_menu without a null
    // test.
    m_menu = menu;
    ApplyLook();
    return true;
}

void CMenuSkinWindow::Detach()
{
    HookWindow(nullptr);
    m_menu = nullptr;
}

QRect CMenuSkinWindow::SideBandRect() const
{
    if (!m_menu)
        return {};
    const QRect window = m_menu->rect();
    return QRect(kFrame, kFrame, m_sideBandWidth, window.height() - 2 * kFrame);
}

QRect CMenuSkinWindow::ClientRect() const
{
    if (!m_menu)
        return {};
    // The same band rule as in ApplyLook, so the margins that hold the items in and the region
    // PaintFrame leaves alone agree. Without the side band flag the width counts as 0.
    const int band = (m_flags & MENU_SKIN_SIDEBAND) ? m_sideBandWidth : 0;
    return m_menu->rect().adjusted(kFrame + band, kFrame, -kFrame, -kFrame);
}

void CMenuSkinWindow::ApplyLook()
{
    // The menu draws its items itself, in the table's colours. Disabled items
    // keep a grey text of their own: in the menu colour they would vanish.
    const COLORREF menu = m_table.GetColor(COLOR_MENU);
    const QString sheet =
        QStringLiteral("QMenu { background: %1; color: %2; border: none; padding: 0; }"
                       " QMenu::item { padding: 4px 22px 4px 22px; background: transparent; }"
                       " QMenu::item:selected { background: %3; color: %4; }"
                       " QMenu::item:disabled { color: %5; }"
                       " QMenu::separator { height: 1px; background: %6; margin: 3px 6px; }")
            .arg(Name(menu), Name(m_table.GetColor(COLOR_WINDOWTEXT)), Name(GetSysColor(COLOR_HIGHLIGHT)),
                 Name(m_table.GetColor(COLOR_HIGHLIGHTTEXT)), Name(m_table.GetColor(COLOR_GRAYTEXT)),
                 Name(m_table.GetColor(COLOR_BTNSHADOW)));
    // Setting a sheet makes Qt restyle the menu and send StyleChange, the event on which the
    // manager reapplies the look. Comparing first avoids that round when nothing changed.
    if (m_menu->styleSheet() != sheet)
        m_menu->setStyleSheet(sheet);
    const int band = (m_flags & MENU_SKIN_SIDEBAND) ? m_sideBandWidth : 0;
    m_menu->setContentsMargins(kFrame + band, kFrame, kFrame, kFrame);
}

void CMenuSkinWindow::PaintFrame(QPainter& painter)
{
    if (!m_menu)
        return;
    const QRect window = m_menu->rect();
    // The window less the client area: only the edges are to be painted, because the items are
    // already there.
    QRegion frame = QRegion(window) - QRegion(ClientRect());
    IMenuPainter* custom = g_pMenuPainter;

    painter.save();
    if (m_flags & MENU_SKIN_SIDEBAND) {
        const QRect band = SideBandRect();
        if (!custom || !custom->PaintSideBand(painter, band, 0))
            painter.fillRect(band, ColorrefToQColor(ScaleColor(m_table.GetColor(COLOR_BTNSHADOW), 0.9f)));
        // The band is finished by now; taking it out of the clip keeps the background fill below
        // from covering it.
        frame -= QRegion(band);
    }
    painter.setClipRegion(frame);
    const bool allowed = IsMenuSkinAllowed();
    if (!allowed || !custom || !custom->PaintFrameBackground(painter, window))
        painter.fillRect(window, ColorrefToQColor(m_table.GetColor(COLOR_MENU)));
    if (!(allowed && custom && custom->PaintFrameBorder(painter, window))) {
        const COLORREF shadow = m_table.GetColor(COLOR_BTNSHADOW);
        if (m_flags & MENU_SKIN_FLATBORDER)
            Draw3dRect(painter, window, shadow, shadow);
        else
            Draw3dRect(painter, window, m_table.GetColor(COLOR_BTNHIGHLIGHT), shadow);
    }
    painter.restore();
}

bool CMenuSkinWindow::WindowProc(HWND window, QEvent* event)
{
    if (window != m_menu)
        return CWindowSubclass::WindowProc(window, event);
    switch (event->type()) {
    case QEvent::Paint: {
        // The menu paints its items first; the frame goes over the edges.
        static_cast<QObject*>(m_menu.data())->event(event);
        QPainter painter(m_menu);
        PaintFrame(painter);
        return true;
    }
    case QEvent::Show:
        // m_placed is set on the first placement, so a later Show does not move the menu again
        // while it stays set.
        if (!m_placed && m_owner && m_owner->Menu() && m_owner->Menu()->isVisible()) {
            // A submenu opening to the right starts where its owner's client
            // area ends. A popup taken from a menu template is a submenu of
            // the template's root, which is never shown: it stays where it
            // was opened (under its button), not beside the hidden root.
            m_placed = true;
            QMenu* owner = m_owner->Menu();
            const QRect ownerClient = m_owner->ClientRect();
            const int ownerClientRight = owner->mapToGlobal(QPoint(ownerClient.left() + ownerClient.width(), 0)).x();
            // A submenu that opened to the left of its owner keeps its place; otherwise only x
            // changes.
            if (m_menu->x() > owner->x())
                m_menu->move(ownerClientRight, m_menu->y());
        }
        return CWindowSubclass::WindowProc(window, event);
    default:
        return CWindowSubclass::WindowProc(window, event);
    }
}
