// Which of the bar's commands do something: a command whose signal nobody
// listens to yet (the window builds its handler later) is grey, and so is a
// button whose menu holds nothing but such commands. Nothing on the bar may
// be clickable and silent. The check reads the signals' connections each
// time a menu opens, so a row of the window's wiring table that gets its
// handler makes its command live without a change here.

#include "CTopDlg.h"

#include "MenuTemplate.h"
#include "TopBarMenus.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

using ConnectionCounter = size_t (*)(CTopDlg& bar);

struct CommandSignal
{
    int command;
    ConnectionCounter connections;
};

template <auto Signal>
constexpr ConnectionCounter ConnectionsOf = [](CTopDlg& bar) { return (bar.*Signal).ConnectionCount(); };

constexpr CommandSignal kCommandSignals[] = {
    {TopBarMenus::ID_INVITE, ConnectionsOf<&CTopDlg::m_sigInvite>},
    {TopBarMenus::ID_RECORD_LOCAL, ConnectionsOf<&CTopDlg::m_sigLocalRecord>},
    {TopBarMenus::ID_TOOLS_RECORD, ConnectionsOf<&CTopDlg::m_sigLocalRecord>},
    {TopBarMenus::ID_RECORD_SERVER, ConnectionsOf<&CTopDlg::m_sigServerRecord>},
    {TopBarMenus::ID_VIDEO_CYCLE, ConnectionsOf<&CTopDlg::m_sigVideoCycle>},
    {TopBarMenus::ID_LAYOUT_DATA, ConnectionsOf<&CTopDlg::m_sigLayoutMode>},
    {TopBarMenus::ID_LAYOUT_SYNTHETIC, ConnectionsOf<&CTopDlg::m_sigLayoutMode>},
    {TopBarMenus::ID_LAYOUT_VIDEO, ConnectionsOf<&CTopDlg::m_sigLayoutMode>},
    {TopBarMenus::ID_LIVE, ConnectionsOf<&CTopDlg::m_sigLive>},
    {TopBarMenus::ID_TOP_MOST, ConnectionsOf<&CTopDlg::m_sigTopMost>},
    {TopBarMenus::ID_EDIT_NICKNAME, ConnectionsOf<&CTopDlg::m_sigEditNickName>},
    {TopBarMenus::ID_FOLLOW_LAYOUT, ConnectionsOf<&CTopDlg::m_sigFollow>},
    {TopBarMenus::ID_FOLLOW_VIDEO, ConnectionsOf<&CTopDlg::m_sigFollow>},
    {TopBarMenus::ID_DUAL_SCREEN, ConnectionsOf<&CTopDlg::m_sigDualScreen>},
    {TopBarMenus::ID_LANGUAGE_CN, ConnectionsOf<&CTopDlg::m_sigLanguage>},
    {TopBarMenus::ID_LANGUAGE_TW, ConnectionsOf<&CTopDlg::m_sigLanguage>},
    {TopBarMenus::ID_LANGUAGE_EN, ConnectionsOf<&CTopDlg::m_sigLanguage>},
    {TopBarMenus::ID_PHONE_CALL, ConnectionsOf<&CTopDlg::m_sigPhoneCall>},
    {TopBarMenus::ID_H323_CALL, ConnectionsOf<&CTopDlg::m_sigH323Call>},
};

struct ButtonMenu
{
    int button;
    int menu;
};

// The buttons that only open a menu: grey when no item of it is wired.
constexpr ButtonMenu kMenuButtons[] = {
    {CTopDlg::IDC_LIVE, TopBarMenus::IDR_LIVE},
    {CTopDlg::IDC_RECORD, TopBarMenus::IDR_RECORD},
    {CTopDlg::IDC_LANGUAGE, TopBarMenus::IDR_LANGUAGE},
};

// Marks an item that is grey for want of a listener, so that it comes back
// when one arrives, while an item another rule made grey stays grey.
const char* const kUnwired = "tessalyUnwired";

void CollectActions(const QMenu* menu, QList<QAction*>& actions)
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            CollectActions(action->menu(), actions);
        else
            actions << action;
    }
}

} // namespace

bool CTopDlg::IsCommandWired(int command)
{
    for (const CommandSignal& row : kCommandSignals)
        if (row.command == command)
            return row.connections(*this) != 0;
    return true;
}

void CTopDlg::RefreshWiredItems(QMenu* menu)
{
    if (!menu)
        return;
    QList<QAction*> actions;
    CollectActions(menu, actions);
    for (QAction* action : actions) {
        const int command = MenuCommandOf(action);
        if (command == 0)
            continue;
        if (!IsCommandWired(command)) {
            if (action->isEnabled())
                action->setProperty(kUnwired, true);
            action->setEnabled(false);
        } else if (action->property(kUnwired).toBool()) {
            action->setProperty(kUnwired, false);
            action->setEnabled(true);
        }
    }
}

void CTopDlg::RefreshWiredItems()
{
    for (const auto& [id, menu] : m_Menus)
        RefreshWiredItems(Menu(id));
}

bool CTopDlg::IsButtonWired(int button)
{
    for (const ButtonMenu& row : kMenuButtons) {
        if (row.button != button)
            continue;
        const QMenu* menu = Menu(row.menu);
        if (!menu)
            return true;
        QList<QAction*> actions;
        CollectActions(menu, actions);
        return std::any_of(actions.begin(), actions.end(), [this](const QAction* action) {
            const int command = MenuCommandOf(action);
            return command != 0 && IsCommandWired(command);
        });
    }
    return true;
}
