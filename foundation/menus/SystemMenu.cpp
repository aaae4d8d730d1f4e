/*
 * Builds a window's system menu from a fixed command table, sets its entries' states from the
 * window, and shows it to turn the user's choice into a posted WM_SYSCOMMAND. The command value
 * travels as each action's data, from the table through a copy to the enabling step. Creating or
 * fetching the menu does not refresh its states, so UpdateSystemMenuStates has to run before each
 * showing, as ShowSystemMenu does.
 */
#include "SystemMenu.h"

#include "SkinKit.h"

#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

#include <array>

namespace {

struct SystemCommand {
    WPARAM command;
    const char* text;
};

constexpr std::array<SystemCommand, 6> kSystemCommands = {{
    {SC_RESTORE, QT_TRANSLATE_NOOP("SystemMenu", "Restore")},
    {SC_MOVE, QT_TRANSLATE_NOOP("SystemMenu", "Move")},
    {SC_SIZE, QT_TRANSLATE_NOOP("SystemMenu", "Size")},
    {SC_MINIMIZE, QT_TRANSLATE_NOOP("SystemMenu", "Minimize")},
    {SC_MAXIMIZE, QT_TRANSLATE_NOOP("SystemMenu", "Maximize")},
    {0xF060, QT_TRANSLATE_NOOP("SystemMenu", "Close")},
}};

constexpr unsigned TPM_VERTICAL = 0x0040;

// Works from the window's current state and button hints. A maximised window, for example, gets
// Restore but neither Move nor Size, and Maximize is off even with its button present. Close
// reaches the default and stays enabled.
bool CommandEnabled(WPARAM command, const QWidget* window)
{
    const bool iconic = window->isMinimized();
    const bool zoomed = window->isMaximized();
    const Qt::WindowFlags flags = window->windowFlags();
    switch (command) {
    case SC_SIZE:
    case SC_MOVE:
        return !iconic && !zoomed;
    case SC_MINIMIZE:
        return (flags & Qt::WindowMinimizeButtonHint) && !iconic;
    case SC_MAXIMIZE:
        return (flags & Qt::WindowMaximizeButtonHint) && !zoomed;
    case SC_RESTORE:
        return iconic || zoomed;
    default:
        return true;
    }
}

} // namespace

QMenu* GetSystemMenu(QWidget* window)
{
    if (!window)
        return nullptr;
    // The object name is the key that finds the menu again; searching direct children only keeps a
    // nested widget's system menu from being returned.
    auto* menu = window->findChild<QMenu*>(QStringLiteral("systemMenu"), Qt::FindDirectChildrenOnly);
    if (menu)
        return menu;
    menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("systemMenu"));
    for (const SystemCommand& entry : kSystemCommands) {
        if (entry.command == 0xF060)
            menu->addSeparator();
        menu->addAction(QCoreApplication::translate("SystemMenu", entry.text))->setData(static_cast<uint>(entry.command));
    }
    return menu;
}

void UpdateSystemMenuStates(QMenu* menu, QWidget* window)
{
    if (!menu || !window)
        return;
    const QList<QAction*> actions = menu->actions();
    // Walking backwards makes the first Close entry the default if there are several, because the
    // last setDefaultAction call wins.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        QAction* action = *it;
        const uint id = action->data().toUInt();
        // Entries without data read as 0 and, like other ids below 0xF000, keep their state.
        if (action->isSeparator() || id < 0xF000)
            continue;
        // Clears the low four bits before comparing: 0xF012 is treated as 0xF010, SC_MOVE.
        const WPARAM command = id & ~0xFu;
        action->setEnabled(CommandEnabled(command, window));
        if (command == 0xF060)
            menu->setDefaultAction(action);
    }
}

std::unique_ptr<QMenu> CopyPopupMenu(const QMenu* menu)
{
    if (!menu)
        return nullptr;
    auto copy = std::make_unique<QMenu>(menu->title());
    for (QAction* source : menu->actions()) {
        if (source->isSeparator()) {
            copy->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (source->menu()) {
            // The copy owns its submenus.
            std::unique_ptr<QMenu> submenu = CopyPopupMenu(source->menu());
            QMenu* owned = submenu.release();
            // The flags are passed again because setParent without them would reset the window
            // type and the submenu would stop being a popup.
            owned->setParent(copy.get(), owned->windowFlags());
            action = copy->addMenu(owned);
            action->setText(source->text());
        } else {
            action = copy->addAction(source->text());
        }
        action->setData(source->data());
        action->setEnabled(source->isEnabled());
        action->setCheckable(source->isCheckable());
        action->setChecked(source->isChecked());
        if (menu->defaultAction() == source)
            copy->setDefaultAction(action);
    }
    return copy;
}

bool ShowSystemMenu(QWidget* window, int x, int y, const QRect*, bool copy)
{
    QMenu* systemMenu = GetSystemMenu(window);
    if (!systemMenu)
        return true;
    const unsigned flags = TPM_RETURNCMD | TPM_VERTICAL | TPM_RIGHTBUTTON;
    int command = 0;
    if (copy) {
        std::unique_ptr<QMenu> shown = CopyPopupMenu(systemMenu);
        // States are set on the copy, so the window's own menu keeps its own.
        UpdateSystemMenuStates(shown.get(), window);
        command = dsTrackPopupMenu(shown.get(), flags, x, y, window);
    } else {
        UpdateSystemMenuStates(systemMenu, window);
        command = dsTrackPopupMenu(systemMenu, flags, x, y, window);
    }
    // A result of 0 posts nothing.
    if (command & 0xF000) {
        // y goes in the high word and x in the low one. Masking keeps a negative x from spilling
        // into y's half: x = -5 becomes 0xFFFB.
        const LPARAM point = static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
        PostMessage(window, WM_SYSCOMMAND, static_cast<WPARAM>(command) & ~WPARAM(0xF), point);
    }
    return true;
}

bool IsSystemMenuClick(const QWidget* window, const QPoint& globalPoint)
{
    if (!window)
        return false;
    const QPoint offset = globalPoint - window->frameGeometry().topLeft();
    // Offsets 1 to 15 count on both axes; 0 and 16 do not.
    return offset.x() > 0 && offset.x() < 16 && offset.y() > 0 && offset.y() < 16;
}
