#include "CMenuSkinManager.h"

#include "SystemMenu.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

CMenuSkinManager& CMenuSkinManager::GetInstance()
{
    static CMenuSkinManager manager;
    return manager;
}

CMenuSkinManager::~CMenuSkinManager()
{
    m_windows.clear();
    m_table.Release();
}

void CMenuSkinManager::SetAppearance(int flags, int sideBandWidth)
{
    m_flags = flags;
    m_sideBandWidth = sideBandWidth;
}

bool CMenuSkinManager::AttachMenuWindow(QMenu* menu)
{
    if (!menu)
        return false;
    if (m_windows.count(menu))
        return true;
    auto window = std::make_unique<CMenuSkinWindow>(m_table, m_flags, m_sideBandWidth);
    if (!window->Attach(menu))
        return false;
    window->SetOwner(FindOwnerMenuWindow(menu));
    m_windows[menu] = std::move(window);
    connect(menu, &QObject::destroyed, this, [this, menu] { EraseMenuWindow(menu); });
    return true;
}

bool CMenuSkinManager::DetachMenuWindow(QMenu* menu)
{
    if (EraseMenuWindow(menu))
        disconnect(menu, &QObject::destroyed, this, nullptr);
    return true;
}

bool CMenuSkinManager::EraseMenuWindow(QMenu* menu)
{
    const auto found = m_windows.find(menu);
    if (found == m_windows.end())
        return false;
    // A submenu's window may outlive its owner's (a parent closed with Escape
    // while its submenu's own hide went unseen): it must not keep pointing at
    // the freed window, which crashed the next opening of the submenu.
    for (const auto& [other, window] : m_windows)
        if (window->Owner() == found->second.get())
            window->SetOwner(nullptr);
    m_windows.erase(found);
    return true;
}

CMenuSkinWindow* CMenuSkinManager::FindMenuWindow(QMenu* menu) const
{
    auto it = m_windows.find(menu);
    return it == m_windows.end() ? nullptr : it->second.get();
}

CMenuSkinWindow* CMenuSkinManager::FindOwnerMenuWindow(QMenu* menu) const
{
    if (!menu)
        return nullptr;
    for (const auto& [shown, window] : m_windows) {
        if (shown == menu)
            continue;
        for (QAction* action : shown->actions()) {
            if (action->menu() == menu)
                return window.get();
        }
    }
    return nullptr;
}

void CMenuSkinManager::OnCallWndProc(const HookMessage& message)
{
    // Messages sent while one is being handled are not looked at again.
    if (m_busy || !message.event)
        return;
    const QEvent::Type type = message.event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Polish && type != QEvent::StyleChange)
        return;
    auto* menu = qobject_cast<QMenu*>(message.window);
    if (!menu)
        return;
    m_busy = true;
    if (type == QEvent::Hide) {
        DetachMenuWindow(menu);
    } else if (CMenuSkinWindow* window = FindMenuWindow(menu)) {
        // Someone restyled the menu (the skin kit does before every popup):
        // the table's look wins again, before the menu sizes itself.
        if (type == QEvent::StyleChange)
            window->Reapply();
    } else {
        // Attached before the menu sizes itself, so the frame and band count.
        AttachMenuWindow(menu);
    }
    m_busy = false;
}

bool CMenuSkinManager::OnCbt(int code, WPARAM wParam, LPARAM lParam)
{
    if (code != HCBT_SYSCOMMAND || wParam != SC_MOUSEMENU || lParam == 0)
        return false;
    const QPoint point(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
    QWidget* window = QApplication::widgetAt(point);
    window = window ? window->window() : nullptr;
    if (!window || !IsSystemMenuClick(window, point))
        return false;
    return ShowSystemMenu(window, point.x(), point.y(), nullptr, true);
}
