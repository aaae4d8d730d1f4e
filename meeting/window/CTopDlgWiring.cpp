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

namespace M = TopBarMenus;

struct CommandSignal
{
    int command;
    size_t (*connections)(CTopDlg& bar);
};

template <auto Signal>
constexpr size_t (*Count)(CTopDlg&) = [](CTopDlg& bar) { return (bar.*Signal).ConnectionCount(); };

constexpr CommandSignal kCommandSignals[] = {
    {M::ID_INVITE, Count<&CTopDlg::m_sigInvite>},
    {M::ID_RECORD_LOCAL, Count<&CTopDlg::m_sigLocalRecord>},
    {M::ID_TOOLS_RECORD, Count<&CTopDlg::m_sigLocalRecord>},
    {M::ID_RECORD_SERVER, Count<&CTopDlg::m_sigServerRecord>},
    {M::ID_VIDEO_CYCLE, Count<&CTopDlg::m_sigVideoCycle>},
    {M::ID_LAYOUT_DATA, Count<&CTopDlg::m_sigLayoutMode>},
    {M::ID_LAYOUT_SYNTHETIC, Count<&CTopDlg::m_sigLayoutMode>},
    {M::ID_LAYOUT_VIDEO, Count<&CTopDlg::m_sigLayoutMode>},
    {M::ID_LIVE, Count<&CTopDlg::m_sigLive>},
    {M::ID_TOP_MOST, Count<&CTopDlg::m_sigTopMost>},
    {M::ID_EDIT_NICKNAME, Count<&CTopDlg::m_sigEditNickName>},
    {M::ID_FOLLOW_LAYOUT, Count<&CTopDlg::m_sigFollow>},
    {M::ID_FOLLOW_VIDEO, Count<&CTopDlg::m_sigFollow>},
    {M::ID_DUAL_SCREEN, Count<&CTopDlg::m_sigDualScreen>},
    {M::ID_LANGUAGE_CN, Count<&CTopDlg::m_sigLanguage>},
    {M::ID_LANGUAGE_TW, Count<&CTopDlg::m_sigLanguage>},
    {M::ID_LANGUAGE_EN, Count<&CTopDlg::m_sigLanguage>},
    {M::ID_PHONE_CALL, Count<&CTopDlg::m_sigPhoneCall>},
    {M::ID_H323_CALL, Count<&CTopDlg::m_sigH323Call>},
};

struct ButtonMenu
{
    int button;
    int menu;
};

// The buttons that only open a menu: grey when no item of it is wired.
constexpr ButtonMenu kMenuButtons[] = {
    {CTopDlg::IDC_LIVE, M::IDR_LIVE},
    {CTopDlg::IDC_RECORD, M::IDR_RECORD},
    {CTopDlg::IDC_LANGUAGE, M::IDR_LANGUAGE},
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
