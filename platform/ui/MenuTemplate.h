#pragma once
// A menu template as data (the Windows MENU resource): a table of rows, each
// an item with its command id, a separator or a submenu, nested by level.
// LoadMenuTemplate turns a table into Qt menus; the helpers below find, mark,
// relabel and remove items the way the Windows menu calls do.
//
// Items carry their command id as the QAction's data (an int), which is what
// dsTrackPopupMenu hands back. A chosen item's check mark never changes by the
// choice itself (unlike a plain checkable QAction): as on Windows, only the
// program sets marks, usually in the command's handler.

#include <cstdint>
#include <span>

class QAction;
class QMenu;
class QString;
class QWidget;

enum class MenuRowKind {
    Command,   // a command item; command is its id
    Separator,
    Popup,     // a submenu; the rows after it one level deeper are its items
};

// Style bits of a row.
constexpr uint32_t MRS_CHECKED = 0x1; // starts with its check mark
constexpr uint32_t MRS_GRAYED = 0x2;  // starts disabled

struct MenuRow {
    int level;               // 0: a popup of the menu's top level; n+1: an item of the popup above at level n
    MenuRowKind kind;
    int command = 0;         // Command rows only
    const char* text = "";   // UTF-8 caption; most captions are replaced from the language table later
    uint32_t style = 0;
    int radioGroup = 0;      // nonzero: a radio item; one mark at most among the items of that group in one popup
};

struct MenuTemplate {
    int id;
    std::span<const MenuRow> rows;
};

// Builds the template's menu, owned by parent (or by the caller when null).
// The returned menu is the template's top level: usually one popup, taken
// with GetSubMenu(menu, 0). Rows whose level skips a step, or that follow no
// popup, attach to the deepest popup open at that point.
QMenu* LoadMenuTemplate(const MenuTemplate& menuTemplate, QWidget* parent = nullptr);

// Positions count every item of one menu, separators and submenus included.
int GetMenuItemCount(const QMenu* menu);
// The submenu at a position; null when the item there is none.
QMenu* GetSubMenu(const QMenu* menu, int position);
// The command id at a position: 0 for a separator, -1 for a submenu or no item.
int GetMenuItemID(const QMenu* menu, int position);
// The command id of an item (0 for a separator, a submenu or null).
int MenuCommandOf(const QAction* action);

// The first item with that command id, searching submenus depth first; null
// when none. Every call below that takes a command finds its item this way
// and answers false when there is none.
QAction* FindMenuCommand(const QMenu* menu, int command);
bool CheckMenuItem(QMenu* menu, int command, bool checked);
// Marks the radio item and clears the other items of its radio group; an item
// of no group is only marked.
bool CheckMenuRadioItem(QMenu* menu, int command);
bool IsMenuItemChecked(const QMenu* menu, int command);
bool EnableMenuItem(QMenu* menu, int command, bool enabled);
bool IsMenuItemEnabled(const QMenu* menu, int command);
bool SetMenuItemText(QMenu* menu, int command, const QString& text);

// Removal deletes the item; a removed submenu takes its items with it. Items
// after it move up one position.
// By command: the first item with that id, at any depth.
bool RemoveMenuCommand(QMenu* menu, int command);
// By position in this menu (a separator, a command or a submenu).
bool RemoveMenuPosition(QMenu* menu, int position);
// By identity: this very item or submenu, wherever it sits below menu. False
// when it is not there (any more), so a removal can safely run again.
bool RemoveMenuItem(QMenu* menu, const QAction* item);
bool RemoveSubMenu(QMenu* menu, const QMenu* submenu);
