/*
 * Builds Qt menus from a table of rows, then finds, marks, relabels and removes their items by
 * command id, position or identity. The loader walks the rows once with a stack of open popups;
 * the later calls search the finished menu tree, reading each command id from the QAction's data.
 * A command action also carries a kept copy of its check mark in a dynamic property. The check
 * calls and a popup's aboutToShow write that copy, and the handler on triggered reads it back, so
 * a mark changed without renewing the copy can be undone by the next choice.
 */
#include "MenuTemplate.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QString>

#include <vector>

namespace {

// The mark an item had when its menu was last shown or the program last set
// it; a choice puts it back (Qt flips a checkable action when chosen).
constexpr char kKeptCheck[] = "menuTemplateKeptCheck";

void KeepCheck(QAction* action)
{
    action->setProperty(kKeptCheck, action->isChecked());
}

void RestoreCheck(QAction* action)
{
    const QVariant kept = action->property(kKeptCheck);
    // An action whose mark was never kept gives an invalid QVariant and is left alone, rather than
    // being read as unchecked.
    if (kept.isValid() && action->isChecked() != kept.toBool())
        action->setChecked(kept.toBool());
}

void KeepChecks(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && !action->menu())
            KeepCheck(action);
}

// One group per popup and number, found again by its object name. Submenus are children of the
// popup too, so the search stops at direct children; the same number in a submenu makes a separate
// group. The popup owns the group.
QActionGroup* RadioGroup(QMenu* popup, int group)
{
    const QString name = QStringLiteral("menuTemplateRadio%1").arg(group);
    if (auto* existing = popup->findChild<QActionGroup*>(name, Qt::FindDirectChildrenOnly))
        return existing;
    auto* created = new QActionGroup(popup);
    created->setObjectName(name);
    // None checked is a valid state (a language not in the menu, sync video off).
    created->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    return created;
}

// Takes the marks again just before each showing, so a mark set directly on a QAction in the
// meantime also survives a choice.
void WatchPopup(QMenu* popup)
{
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] { KeepChecks(popup); });
}

QAction* AddCommand(QMenu* popup, const MenuRow& row)
{
    QAction* action = popup->addAction(QString::fromUtf8(row.text));
    action->setData(row.command);
    if (row.radioGroup != 0) {
        action->setCheckable(true);
        RadioGroup(popup, row.radioGroup)->addAction(action);
    }
    if (row.style & MRS_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    if (row.style & MRS_GRAYED)
        action->setEnabled(false);
    // Has to follow the style bits: kept any earlier, the starting mark of an MRS_CHECKED row
    // would be lost if the action were triggered before its popup was first shown.
    KeepCheck(action);
    // Connected first, so every other receiver of triggered sees the mark as
    // the program left it.
    QObject::connect(action, &QAction::triggered, action, [action] {
        if (!action->isCheckable())
            return;
        // With A marked, choosing B makes Qt check B and uncheck A. B is unchecked again first,
        // then the loop checks A; it also meets B a second time, with nothing left to do.
        if (QActionGroup* group = action->actionGroup()) {
            // Clear first so that putting back the old mark is not undone by the group.
            RestoreCheck(action);
            for (QAction* sibling : group->actions())
                RestoreCheck(sibling);
        } else {
            RestoreCheck(action);
        }
    });
    return action;
}

// Valid data is required because an invalid QVariant reads as 0 and would otherwise match a search
// for command 0.
bool IsCommandItem(const QAction* action)
{
    return action && !action->isSeparator() && !action->menu() && action->data().isValid();
}

// The menu that holds item directly, searching below menu; null when none.
QMenu* HolderOf(const QMenu* menu, const QAction* item)
{
    for (QAction* action : menu->actions()) {
        // Only addresses are compared here; nothing is read through item before it has been found
        // in the tree.
        if (action == item)
            return const_cast<QMenu*>(menu);
        if (QMenu* submenu = action->menu())
            if (QMenu* found = HolderOf(submenu, item))
                return found;
    }
    return nullptr;
}

// Takes the item out of its holder, then deletes it only if the holder owns it. A submenu without
// a parent is deleted as well, since addMenu takes no ownership; an item or submenu with another
// parent is left to that parent.
void DeleteItem(QMenu* holder, QAction* item)
{
    holder->removeAction(item);
    if (QMenu* submenu = item->menu()) {
        // The submenu owns its menu action; deleting it drops both.
        if (submenu->parent() == holder || submenu->parent() == nullptr) {
            delete submenu;
            // The item died with its submenu, so the parent check below must not run.
            return;
        }
    }
    if (item->parent() == holder)
        delete item;
}

} // namespace

// The stack depth follows the row levels. Take a popup P at level 0, a popup Q at level 1, a
// command at level 2 and a command at level 1: the stack grows to root, P, Q, the first command
// lands in Q, then the stack is cut back to root, P and the second command lands in P.
QMenu* LoadMenuTemplate(const MenuTemplate& menuTemplate, QWidget* parent)
{
    auto* root = new QMenu(parent);
    root->setObjectName(QStringLiteral("menu%1").arg(menuTemplate.id));
    WatchPopup(root);
    // open[n] is the popup whose items are at level n.
    std::vector<QMenu*> open{root};
    for (const MenuRow& row : menuTemplate.rows) {
        // A level of -1 cast directly would wrap, make level + 1 equal 0 and empty the stack;
        // negative levels count as 0 instead.
        const size_t level = row.level < 0 ? 0 : static_cast<size_t>(row.level);
        // Cuts back to at least one entry, so root stays open and back() is valid. A level that is
        // too deep cuts nothing.
        if (open.size() > level + 1)
            open.resize(level + 1);
        QMenu* popup = open.back();
        switch (row.kind) {
        case MenuRowKind::Separator:
            popup->addSeparator();
            break;
        case MenuRowKind::Command:
            AddCommand(popup, row);
            break;
        case MenuRowKind::Popup: {
            auto* submenu = new QMenu(QString::fromUtf8(row.text), popup);
            WatchPopup(submenu);
            popup->addMenu(submenu);
            if (row.style & MRS_GRAYED)
                submenu->menuAction()->setEnabled(false);
            open.push_back(submenu);
            break;
        }
        }
    }
    return root;
}

int GetMenuItemCount(const QMenu* menu)
{
    return menu ? static_cast<int>(menu->actions().size()) : 0;
}

QMenu* GetSubMenu(const QMenu* menu, int position)
{
    if (!menu || position < 0 || position >= GetMenuItemCount(menu))
        return nullptr;
    return menu->actions().at(position)->menu();
}

int GetMenuItemID(const QMenu* menu, int position)
{
    if (!menu || position < 0 || position >= GetMenuItemCount(menu))
        return -1;
    const QAction* action = menu->actions().at(position);
    if (action->menu())
        return -1;
    return MenuCommandOf(action);
}

int MenuCommandOf(const QAction* action)
{
    return IsCommandItem(action) ? action->data().toInt() : 0;
}

QAction* FindMenuCommand(const QMenu* menu, int command)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu()) {
            if (QAction* found = FindMenuCommand(submenu, command))
                return found;
            // A submenu's own action is not compared, even if it carries data.
            continue;
        }
        if (IsCommandItem(action) && action->data().toInt() == command)
            return action;
    }
    return nullptr;
}

bool CheckMenuItem(QMenu* menu, int command, bool checked)
{
    QAction* action = FindMenuCommand(menu, command);
    if (!action)
        return false;
    // Clearing a mark does not turn a plain item into a checkable one.
    if (checked)
        action->setCheckable(true);
    if (action->isCheckable())
        action->setChecked(checked);
    KeepCheck(action);
    // Checking one item may have made the group uncheck another. Without renewing the siblings'
    // copies, the next choice would bring the old mark back.
    if (QActionGroup* group = action->actionGroup())
        for (QAction* sibling : group->actions())
            KeepCheck(sibling);
    return true;
}

bool CheckMenuRadioItem(QMenu* menu, int command)
{
    QAction* action = FindMenuCommand(menu, command);
    if (!action)
        return false;
    action->setCheckable(true);
    if (QActionGroup* group = action->actionGroup()) {
        for (QAction* sibling : group->actions()) {
            if (sibling != action)
                sibling->setChecked(false);
        }
    }
    // The siblings' kept copies are still the old ones at this point; CheckMenuItem renews them
    // for the whole group.
    return CheckMenuItem(menu, command, true);
}

bool IsMenuItemChecked(const QMenu* menu, int command)
{
    const QAction* action = FindMenuCommand(menu, command);
    return action && action->isChecked();
}

bool EnableMenuItem(QMenu* menu, int command, bool enabled)
{
    QAction* action = FindMenuCommand(menu, command);
    if (!action)
        return false;
    action->setEnabled(enabled);
    return true;
}

bool IsMenuItemEnabled(const QMenu* menu, int command)
{
    const QAction* action = FindMenuCommand(menu, command);
    return action && action->isEnabled();
}

bool SetMenuItemText(QMenu* menu, int command, const QString& text)
{
    QAction* action = FindMenuCommand(menu, command);
    if (!action)
        return false;
    action->setText(text);
    return true;
}

bool RemoveMenuCommand(QMenu* menu, int command)
{
    // An unknown command gives a null item, which RemoveMenuItem answers with false.
    return RemoveMenuItem(menu, FindMenuCommand(menu, command));
}

bool RemoveMenuPosition(QMenu* menu, int position)
{
    if (!menu || position < 0 || position >= GetMenuItemCount(menu))
        return false;
    DeleteItem(menu, menu->actions().at(position));
    return true;
}

bool RemoveMenuItem(QMenu* menu, const QAction* item)
{
    if (!menu || !item)
        return false;
    QMenu* holder = HolderOf(menu, item);
    if (!holder)
        return false;
    DeleteItem(holder, const_cast<QAction*>(item));
    return true;
}

// Searches with its own stack instead of recursion. The order of the visits does not matter, as
// one address is looked for; menu itself is not matched, only submenus below it.
bool RemoveSubMenu(QMenu* menu, const QMenu* submenu)
{
    if (!menu || !submenu)
        return false;
    // Compared by address only: a submenu deleted before is simply not found.
    std::vector<QMenu*> pending{menu};
    while (!pending.empty()) {
        QMenu* current = pending.back();
        pending.pop_back();
        for (QAction* action : current->actions()) {
            QMenu* child = action->menu();
            if (!child)
                continue;
            if (child == submenu) {
                DeleteItem(current, action);
                return true;
            }
            pending.push_back(child);
        }
    }
    return false;
}
