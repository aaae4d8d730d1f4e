#pragma once

#include "CMenuColorTable.h"
#include "CMenuSkinWindow.h"

#include <QObject>

#include <map>
#include <memory>

class QMenu;

// The one process-wide manager of the skinned popup menus: it watches every
// menu of the program as it is shown and hidden (an application-wide event
// filter) and keeps a CMenuSkinWindow for each menu on screen.
class CMenuSkinManager : public QObject {
    Q_OBJECT
public:
    static constexpr int MENU_SKIN_DEFAULT_FLAGS = 0x2;

    static CMenuSkinManager& GetInstance();
    ~CMenuSkinManager() override;

    void InstallHooks();
    bool IsInstalled() const { return m_installed; }
    void SetAppearance(int flags, int sideBandWidth);
    int Flags() const { return m_flags; }
    int SideBandWidth() const { return m_sideBandWidth; }
    CMenuColorTable& ColorTable() { return m_table; }

    bool AttachMenuWindow(QMenu* menu);
    bool DetachMenuWindow(QMenu* menu);
    CMenuSkinWindow* FindOwnerMenuWindow(QMenu* menu) const;
    CMenuSkinWindow* FindMenuWindow(QMenu* menu) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMenuSkinManager() = default;

    std::map<QMenu*, std::unique_ptr<CMenuSkinWindow>> m_windows;
    int m_flags = MENU_SKIN_DEFAULT_FLAGS;
    int m_sideBandWidth = 10;
    CMenuColorTable m_table;
    bool m_installed = false;
    bool m_busy = false;
};
