#pragma once

#include "CMenuColorTable.h"
#include "CMenuSkinWindow.h"
#include "CThreadHookSet.h"

#include <QObject>

#include <map>
#include <memory>

class QMenu;

// The one process-wide manager of the skinned popup menus: its thread hook
// watches every menu of the program as it is created, shown and hidden, and it
// keeps a CMenuSkinWindow for each menu on screen.
class CMenuSkinManager : public QObject, public CThreadHookSet {
    Q_OBJECT
public:
    static constexpr int MENU_SKIN_DEFAULT_FLAGS = 0x2;

    static CMenuSkinManager& GetInstance();
    ~CMenuSkinManager() override;

    bool IsInstalled() const { return InstalledHooks() != 0; }
    void SetAppearance(int flags, int sideBandWidth);
    int Flags() const { return m_flags; }
    int SideBandWidth() const { return m_sideBandWidth; }
    CMenuColorTable& ColorTable() { return m_table; }

    bool AttachMenuWindow(QMenu* menu);
    bool DetachMenuWindow(QMenu* menu);
    CMenuSkinWindow* FindOwnerMenuWindow(QMenu* menu) const;
    CMenuSkinWindow* FindMenuWindow(QMenu* menu) const;

    // A system command from the mouse (wParam SC_MOUSEMENU, lParam the screen
    // point) on a window's system-menu icon shows the program's own system
    // menu; true when it did, which stops the command.
    bool OnCbt(int code, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnCallWndProc(const HookMessage& message) override;

private:
    CMenuSkinManager() = default;
    // Drops the menu's window and every submenu window's link to it; false when it had none.
    bool EraseMenuWindow(QMenu* menu);

    std::map<QMenu*, std::unique_ptr<CMenuSkinWindow>> m_windows;
    int m_flags = MENU_SKIN_DEFAULT_FLAGS;
    int m_sideBandWidth = 10;
    CMenuColorTable m_table;
    bool m_busy = false;
};
