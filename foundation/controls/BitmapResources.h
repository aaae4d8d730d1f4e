#pragma once

#include <QPixmap>

// Bitmap resources by numeric id (the tab backgrounds and the close icon).
// They are drawn by the program itself, so no image files need shipping.
// A null pixmap for an unknown id.
QPixmap LoadBitmapResource(int id);

constexpr int IDB_TAB_DATA_SELECTED = 232;
constexpr int IDB_TAB_DATA_NORMAL = 233;
constexpr int IDB_TAB_CHAT_SELECTED = 234;
constexpr int IDB_TAB_CHAT_NORMAL = 235;
constexpr int IDB_TAB_FLASH = 244;
constexpr int IDB_TAB_CLOSE = 200;
