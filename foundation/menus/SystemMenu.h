#pragma once

#include "WindowMessage.h"

#include <QRect>

#include <memory>

class QMenu;
class QWidget;

// System commands of a window's system menu (Windows values; the low four
// bits of a chosen command are not part of it).
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr UINT WM_SYSCOMMAND = 0x0112;

// The window's system menu (Restore, Move, Size, Minimize, Maximize, Close),
// made on first use and owned by the window.
QMenu* GetSystemMenu(QWidget* window);
// Enables each system command as the window's state allows and makes Close
// the default entry.
void UpdateSystemMenuStates(QMenu* menu, QWidget* window);
// A copy of a menu with its texts, commands, states and submenus.
std::unique_ptr<QMenu> CopyPopupMenu(const QMenu* menu);
// Shows the system menu at (x, y) and posts the chosen command to the window
// as WM_SYSCOMMAND, lParam the point. Always true.
bool ShowSystemMenu(QWidget* window, int x, int y, const QRect* exclude, bool copy);
// A click at (x, y) counts as a click on the system-menu icon when it lies
// inside the window's 16 x 16 top-left corner, edges excluded.
bool IsSystemMenuClick(const QWidget* window, const QPoint& globalPoint);
