#pragma once
// The skin kit: every window of the program takes its colours, fonts, images
// and control looks from one skin file, "MeetingSkin.db", a Qt binary resource
// built from data/skin/ (skin.json plus images). Windows are skinned by kind and
// style name; skinned controls get their texts and images as named draw items.
//
// All calls run on the UI thread. Names unknown to the skin never crash: a
// colour answers 0 (black), a font the application font, an image nothing.

#include "Colorref.h"
#include "WindowMessage.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QString>

class QMenu;
class QPainter;
class QWidget;

// Window kinds of dsSkinWindow.
constexpr int SKIN_DIALOG = 100;
constexpr int SKIN_DIALOG_SHEET = 101;
constexpr int SKIN_CHILD_DIALOG = 102;
constexpr int SKIN_BUTTON = 103;
constexpr int SKIN_CHECKBOX = 104;
constexpr int SKIN_RADIO = 105;
constexpr int SKIN_STATIC = 106;
constexpr int SKIN_EDIT = 107;
constexpr int SKIN_COMBOBOX = 108;
constexpr int SKIN_LISTCTRL = 109;
constexpr int SKIN_LISTBOX = 110;
constexpr int SKIN_HEADER = 111;
constexpr int SKIN_PROGRESS = 112;
constexpr int SKIN_GROUPBOX = 113;
constexpr int SKIN_TAB = 114;
constexpr int SKIN_SLIDER = 115;
constexpr int SKIN_SPIN = 116;

// The item-event message the kit sends (SendMessage) to a list window when the
// user clicks a cell bound with dsSetEventItemValueEx; lParam is the address of
// a SkinItemEvent that lives for the duration of the send.
constexpr UINT WM_SKIN_ITEMEVENT = 3010;

struct SkinItemEvent {
    int kind = 0;             // 1: click on an event item
    int reserved = 0;
    const char16_t* name = nullptr; // the event's name, zero-terminated UTF-16
    uint32_t item = 0;        // high 16 bits: the row; low 16 bits: the column
    int handled = 0;          // the receiver sets 1
};

// Popup-menu flags of dsTrackPopupMenu (Windows values).
constexpr unsigned TPM_LEFTALIGN = 0x0000;
constexpr unsigned TPM_RIGHTBUTTON = 0x0002;
constexpr unsigned TPM_CENTERALIGN = 0x0004;
constexpr unsigned TPM_RIGHTALIGN = 0x0008;
constexpr unsigned TPM_TOPALIGN = 0x0000;
constexpr unsigned TPM_VCENTERALIGN = 0x0010;
constexpr unsigned TPM_BOTTOMALIGN = 0x0020;
constexpr unsigned TPM_NONOTIFY = 0x0080;
constexpr unsigned TPM_RETURNCMD = 0x0100;

// The command message a popup menu posts to its owner: wParam is the chosen
// item's id (the QAction's data as int).
constexpr UINT WM_COMMAND = 0x0111;

// Loads the skin file. The name is looked up, in order: the path in the
// environment variable TESSALY_SKIN (tests), the name itself when absolute,
// beside the executable, and share/tessaly of the install. False when no file
// is found or it does not hold a valid skin; a skin loaded before stays.
// The flag is kept for the callers' sake and has no meaning here.
bool dsLoadSkin(const QString& fileName, int flag = 1);
// True once a skin is loaded.
bool dsIsSkinLoaded();
// The file the current skin came from (empty before dsLoadSkin succeeded).
QString dsSkinFilePath();

// Gives a window the named style of a kind; an empty or unknown style name
// takes the kind's default. The flag asks for an immediate repaint. False for a
// null window or a kind the skin does not know.
bool dsSkinWindow(QWidget* window, int kind, const QString& style, int redraw = 1);
// Drops the skin of a window; it paints as a plain Qt widget again.
bool dsUnskinWindow(QWidget* window);

// Style of one cell of a skinned list (dsSetDrawItemValueEx cells use it).
bool dsSetItemStyle(QWidget* list, int row, int column, const QString& style, int redraw = 1);

// Sets a named draw item of a skinned control ("general.text", "button.image",
// "checkme.text", "Link.text", "button.status", ...). Text items also become the
// control's text, image items its icon. False for a null window or an item name
// the skin does not know.
bool dsSetDrawItemValue(QWidget* window, const QString& item, const QString& value, int redraw = 1);
// The draw item of a list cell's text.
inline const QString kCellTextItem = QStringLiteral("textdefault");
// Sets a named draw item of one cell of a list view (QAbstractItemView):
// "textdefault" is the cell's text, "checkimage" its check image. False when
// the window is no item view or the cell does not exist.
bool dsSetDrawItemValueEx(QWidget* list, int row, int column, const QString& item, const QString& value, int redraw = 1);
// Binds an event to a cell: the cell shows the text as a link in the given
// style, and a click on it sends WM_SKIN_ITEMEVENT to the list with the name.
bool dsSetEventItemValueEx(QWidget* list, int row, int column, const QString& eventName, const QString& style, const QString& text);

// What dsSetDrawItemValue / dsSetDrawItemValueEx stored (empty when none).
QString dsGetDrawItemValue(QWidget* window, const QString& item);
QString dsGetDrawItemValueEx(QWidget* list, int row, int column, const QString& item);
// The kind and style dsSkinWindow gave a window (0 and empty when none).
int dsGetSkinKind(QWidget* window);
QString dsGetSkinStyle(QWidget* window);

// The window paints itself: the kit stops painting its background and frame.
bool dsSetSelfPaint(QWidget* window, bool selfPaint);
bool dsIsSelfPaint(QWidget* window);

// Draws the part source of the named image (the whole image when source is
// null) centred in destination, shrunk to fit but never enlarged; at the
// painter's origin when destination is null. False for an unknown image or an
// empty part.
bool dsDrawImage(const QString& image, QPainter* painter, const QRect* destination, const QRect* source = nullptr);
// The named image, a null pixmap for an unknown name. A leading "#" (an image
// with state frames in the skin's naming) is accepted.
QPixmap dsGetImage(const QString& image);

COLORREF dsGetColor(const QString& name);
// Fonts are values: the caller keeps or drops its copy.
QFont dsGetFont(const QString& name);
QIcon dsGetIcon(const QString& name);

// Whether a name is defined by the loaded skin (tests and diagnostics).
bool dsHasColor(const QString& name);
bool dsHasFont(const QString& name);
bool dsHasImage(const QString& name);
bool dsHasStyle(const QString& name);
bool dsHasDrawItem(const QString& name);

// Shows a popup menu in the skin's look at (x, y), screen coordinates, aligned
// by flags. With TPM_RETURNCMD it returns the chosen item's id (0 for none) and
// notifies nobody; otherwise it returns nonzero when an item was chosen and
// posts WM_COMMAND with its id to the owner (unless TPM_NONOTIFY). The actions'
// own triggered signals fire in both cases.
int dsTrackPopupMenu(QMenu* menu, unsigned flags, int x, int y, QWidget* owner);
// With true, popup menus are drawn without their outer frame.
void dsEnableMenuNoBorder(bool enable);
// Applies the skin's menu look to a menu without showing it.
void dsSkinMenu(QMenu* menu);

// A tool tip on a skinned window (the tip is drawn in the skin's look).
bool dsSetToolTip(QWidget* window, const QString& text);
