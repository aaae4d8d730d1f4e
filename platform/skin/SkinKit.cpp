/*
 * Implements the ds functions that load a skin and apply it to windows, list cells, menus and
 * tooltips. dsLoadSkin registers a file as a Qt resource, reads it into a new SkinStore and makes
 * that the current one, where the other functions look up names when called. State of a window
 * lives in its SkinWindow, while state of a cell lives in the model's roles, which
 * SkinItemDelegate paints. dsSkinWindow refuses to work until a skin is loaded.
 */
#include "SkinKit.h"

#include "SkinItemDelegate.h"
#include "SkinStore.h"
#include "SkinWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QResource>
#include <QToolTip>

namespace {

struct LoadedSkin {
    bool loaded = false;
    QString file;
    QString mapRoot;
    // Goes up with each registration attempt, failed ones included, so a map root is not used
    // twice.
    int serial = 0;
    bool menuNoBorder = false;
};

// The record is built on first use, so it does not depend on the order in which static objects are
// initialised.
LoadedSkin& Loaded()
{
    static LoadedSkin skin;
    return skin;
}

// Read-only program data sits beside the executable in a build tree and in
// share/tessaly of an install (bin/../share/tessaly).
QStringList Candidates(const QString& fileName)
{
    // Order matters, as dsLoadSkin takes the first candidate that loads. The environment variable
    // comes before even an absolute file name.
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("TESSALY_SKIN");
    if (!fromEnvironment.isEmpty())
        candidates << fromEnvironment;
    if (QFileInfo(fileName).isAbsolute()) {
        candidates << fileName;
        return candidates;
    }
    // applicationDirPath needs an application object. Without one, a relative name leaves just the
    // environment's candidate, if set.
    const QString programDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!programDir.isEmpty()) {
        candidates << QDir(programDir).filePath(fileName);
        candidates << QDir(programDir).filePath(QStringLiteral("../share/tessaly/") + fileName);
    }
    return candidates;
}

QAbstractItemView* ItemView(QWidget* window)
{
    // The cast gives null both for a null window and for a widget that is not an item view.
    return qobject_cast<QAbstractItemView*>(window);
}

// A valid index implies that list is an item view with a model. The cell functions rely on this:
// once isValid has passed, they use ItemView(list) and its model without a further test.
QModelIndex CellIndex(QWidget* list, int row, int column)
{
    QAbstractItemView* view = ItemView(list);
    if (!view || !view->model() || row < 0 || column < 0)
        return QModelIndex();
    return view->model()->index(row, column, view->rootIndex());
}

void RedrawCell(QWidget* list, const QModelIndex& index)
{
    QAbstractItemView* view = ItemView(list);
    // Items are painted on the viewport, so the update has to go there and not to the view itself.
    view->viewport()->update(view->visualRect(index));
}

// Gives the #rrggbb form that style sheets accept: 0x000000FF, red in a COLORREF, becomes #ff0000.
QString ColorName(COLORREF color)
{
    return ColorrefToQColor(color).name();
}

void ApplyToolTipLook(const SkinStore& store)
{
    // A skin without a tooltip style leaves the present tooltip look unchanged.
    const SkinStyle* tip = store.Style(QStringLiteral("tooltip"));
    if (!tip)
        return;
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, ColorrefToQColor(tip->background));
    palette.setColor(QPalette::ToolTipText, ColorrefToQColor(tip->text));
    QToolTip::setPalette(palette);
    if (!tip->font.isEmpty())
        QToolTip::setFont(store.Font(tip->font));
}

} // namespace

bool dsLoadSkin(const QString& fileName, int /*flag*/)
{
    LoadedSkin& skin = Loaded();
    for (const QString& candidate : Candidates(fileName)) {
        // A candidate that is missing, cannot be registered or does not parse just moves the
        // search on to the next one.
        if (!QFileInfo(candidate).isFile())
            continue;
        // A fresh map root per load, so a reload never mixes two skins' files.
        const QString mapRoot = QStringLiteral("/MeetingSkin%1").arg(++skin.serial);
        if (!QResource::registerResource(candidate, mapRoot))
            continue;
        SkinStore store;
        if (!store.Load(QLatin1Char(':') + mapRoot)) {
            qWarning("skin %s: %s", qUtf8Printable(candidate), qUtf8Printable(store.Error()));
            // The failed file's registration is released with the same name and root it was made
            // with.
            QResource::unregisterResource(candidate, mapRoot);
            continue;
        }
        if (skin.loaded)
            QResource::unregisterResource(skin.file, skin.mapRoot);
        // The shared store changes here and not earlier, so a load that fails leaves the skin in
        // use as it was.
        SkinStore::Current() = std::move(store);
        skin.loaded = true;
        skin.file = QFileInfo(candidate).absoluteFilePath();
        skin.mapRoot = mapRoot;
        if (QCoreApplication::instance())
            ApplyToolTipLook(SkinStore::Current());
        return true;
    }
    return false;
}

bool dsIsSkinLoaded()
{
    return Loaded().loaded;
}

QString dsSkinFilePath()
{
    return Loaded().file;
}

bool dsSkinWindow(QWidget* window, int kind, const QString& style, int redraw)
{
    const SkinStore& store = SkinStore::Current();
    if (!window || !dsIsSkinLoaded() || !store.KnowsKind(kind))
        return false;
    // Setters pass true and use the result directly. Readers such as dsGetSkinKind pass false and
    // take null to mean that the window has no skin state.
    SkinWindow::Of(window, true)->Apply(store, kind, style);
    // Item views also get the delegate at once, so cell values set later are painted by it.
    if (QAbstractItemView* view = ItemView(window))
        SkinItemDelegate::Install(view);
    if (redraw)
        window->update();
    return true;
}

bool dsUnskinWindow(QWidget* window)
{
    SkinWindow* skin = SkinWindow::Of(window, false);
    if (!skin)
        return false;
    skin->Remove();
    return true;
}

bool dsSetItemStyle(QWidget* list, int row, int column, const QString& style, int redraw)
{
    const QModelIndex index = CellIndex(list, row, column);
    // An unknown style is refused here, whereas paint would quietly fall back to textdefault.
    if (!index.isValid() || !SkinStore::Current().Style(style))
        return false;
    SkinItemDelegate::Install(ItemView(list));
    // The model may refuse the role, and then the cell is not redrawn and the caller gets false.
    if (!ItemView(list)->model()->setData(index, style, SkinItemDelegate::StyleRole))
        return false;
    if (redraw)
        RedrawCell(list, index);
    return true;
}

bool dsSetDrawItemValue(QWidget* window, const QString& item, const QString& value, int redraw)
{
    const SkinStore& store = SkinStore::Current();
    if (!window || !store.DrawItem(item))
        return false;
    SkinWindow::Of(window, true)->SetItem(store, item, value);
    if (redraw)
        window->update();
    return true;
}

bool dsSetDrawItemValueEx(QWidget* list, int row, int column, const QString& item, const QString& value, int redraw)
{
    const QModelIndex index = CellIndex(list, row, column);
    if (!index.isValid() || !SkinStore::Current().DrawItem(item))
        return false;
    SkinItemDelegate::Install(ItemView(list));
    // The role holds the cell's whole map, so it is read, changed and written back. With a=1
    // stored, setting b=2 leaves both; writing b alone would drop a. Setting a again replaces its
    // value.
    QVariantMap items = index.data(SkinItemDelegate::ItemsRole).toMap();
    items.insert(item, value);
    if (!ItemView(list)->model()->setData(index, items, SkinItemDelegate::ItemsRole))
        return false;
    if (redraw)
        RedrawCell(list, index);
    return true;
}

// Replaces the cell's earlier link as a whole. The style name is not checked here, since paint has
// a fallback for unknown names. Unlike the other cell setters, this one redraws without being
// asked.
bool dsSetEventItemValueEx(QWidget* list, int row, int column, const QString& eventName, const QString& style, const QString& text)
{
    const QModelIndex index = CellIndex(list, row, column);
    if (!index.isValid() || eventName.isEmpty())
        return false;
    SkinItemDelegate::Install(ItemView(list));
    const QVariantMap linkEvent{{QStringLiteral("name"), eventName},
                                {QStringLiteral("style"), style},
                                {QStringLiteral("text"), text}};
    if (!ItemView(list)->model()->setData(index, linkEvent, SkinItemDelegate::EventRole))
        return false;
    RedrawCell(list, index);
    return true;
}

QString dsGetDrawItemValue(QWidget* window, const QString& item)
{
    SkinWindow* skin = SkinWindow::Of(window, false);
    return skin ? skin->Item(item) : QString();
}

QString dsGetDrawItemValueEx(QWidget* list, int row, int column, const QString& item)
{
    const QModelIndex index = CellIndex(list, row, column);
    // A cell without the role gives an empty map, so an unset item reads as an empty string, the
    // same as an invalid cell.
    return index.isValid() ? index.data(SkinItemDelegate::ItemsRole).toMap().value(item).toString() : QString();
}

int dsGetSkinKind(QWidget* window)
{
    SkinWindow* skin = SkinWindow::Of(window, false);
    // 0 stands for a window without skin state.
    return skin ? skin->Kind() : 0;
}

QString dsGetSkinStyle(QWidget* window)
{
    SkinWindow* skin = SkinWindow::Of(window, false);
    return skin ? skin->StyleName() : QString();
}

bool dsSetSelfPaint(QWidget* window, bool selfPaint)
{
    if (!window)
        return false;
    // Turning self painting off also goes through here, so the setting is stored whether it is
    // true or false.
    SkinWindow::Of(window, true)->SetSelfPaint(selfPaint);
    window->update();
    return true;
}

bool dsIsSelfPaint(QWidget* window)
{
    SkinWindow* skin = SkinWindow::Of(window, false);
    return skin && skin->SelfPaint();
}

bool dsDrawImage(const QString& image, QPainter* painter, const QRect* destination, const QRect* source)
{
    const SkinStore& store = SkinStore::Current();
    if (!painter || !store.HasImage(image))
        return false;
    const QPixmap pixmap = store.Image(image);
    // The source is clipped to the image: a 32 x 32 rectangle starting at (10, 10) of a 32 x 32
    // image leaves 22 x 22. No overlap leaves an empty part, and nothing is drawn.
    const QRect part = source ? (*source & pixmap.rect()) : pixmap.rect();
    if (part.isEmpty())
        return false;
    // Without a destination the part is drawn at the painter's origin in its own size.
    if (!destination) {
        painter->drawPixmap(QPoint(0, 0), pixmap, part);
        return true;
    }
    // Icons keep their shape: the part shrinks to fit when the destination is
    // smaller, is never enlarged, and sits in the destination's centre (a row
    // taller than an icon shows the icon centred, not stretched).
    QSize size = part.size();
    // A 64 x 32 part for a 32 x 32 destination becomes 32 x 16. A 16 x 16 part in a 20 x 40
    // destination keeps its size and is centred.
    if (size.width() > destination->width() || size.height() > destination->height())
        size.scale(destination->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(destination->center());
    // The store's own drawing takes a whole image, so a clipped part has to be drawn from the
    // pixmap.
    if (part == pixmap.rect())
        return store.DrawImage(image, *painter, target);
    painter->drawPixmap(target, pixmap, part);
    return true;
}

QPixmap dsGetImage(const QString& image)
{
    return SkinStore::Current().Image(image);
}

COLORREF dsGetColor(const QString& name)
{
    return SkinStore::Current().Color(name);
}

QFont dsGetFont(const QString& name)
{
    return SkinStore::Current().Font(name);
}

QIcon dsGetIcon(const QString& name)
{
    const SkinStore& store = SkinStore::Current();
    if (!store.HasIcon(name))
        return QIcon();
    // An icon name leads to an image name first, and that image supplies the pixmap.
    return QIcon(store.Image(store.IconImage(name)));
}

bool dsHasColor(const QString& name) { return SkinStore::Current().HasColor(name); }
bool dsHasFont(const QString& name) { return SkinStore::Current().HasFont(name); }
bool dsHasImage(const QString& name) { return SkinStore::Current().HasImage(name); }
bool dsHasStyle(const QString& name) { return SkinStore::Current().Style(name) != nullptr; }
bool dsHasDrawItem(const QString& name) { return SkinStore::Current().DrawItem(name) != nullptr; }

void dsEnableMenuNoBorder(bool enable)
{
    // The flag is read when a menu is styled, so menus styled earlier keep their border until they
    // are styled again.
    Loaded().menuNoBorder = enable;
}

namespace {

// Menus nest a few levels; the bound keeps a menu that contains itself from looping.
constexpr int kMaxMenuDepth = 8;

// Styles a menu and then its submenus. The root has depth 0 and recursion stops at 8, so a menu
// that contains itself is styled again a few times and then left. Without a menu style in the
// skin, the menu and its submenus stay untouched.
void SkinMenuTree(QMenu* menu, int depth)
{
    const SkinStore& store = SkinStore::Current();
    const SkinStyle* look = store.Style(QStringLiteral("menu"));
    if (!menu || !look)
        return;
    const QString border = Loaded().menuNoBorder ? QStringLiteral("none") : QStringLiteral("1px solid ") + ColorName(look->border);
    // The values must stay in the order of %1 to %7. The border colour is used twice, inside the
    // text for %3 and alone for the separator in %7.
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background: %1; color: %2; border: %3; padding: 3px 0; }"
        " QMenu::item { padding: 4px 22px 4px 22px; background: transparent; }"
        " QMenu::item:selected { background: %4; color: %5; }"
        " QMenu::item:disabled { color: %6; }"
        " QMenu::separator { height: 1px; background: %7; margin: 3px 6px; }")
        .arg(ColorName(look->background), ColorName(look->text), border, ColorName(look->selection),
             ColorName(look->selectionText), ColorName(look->disabledText), ColorName(look->border)));
    if (!look->font.isEmpty())
        menu->setFont(store.Font(look->font));
    // Submenus made elsewhere are not the menu's children and inherit nothing.
    if (depth >= kMaxMenuDepth)
        return;
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu())
            SkinMenuTree(submenu, depth + 1);
    }
}

} // namespace

void dsSkinMenu(QMenu* menu)
{
    SkinMenuTree(menu, 0);
}

int dsTrackPopupMenu(QMenu* menu, unsigned flags, int x, int y, QWidget* owner)
{
    if (!menu)
        return 0;
    // Styling must come before sizeHint, because the skin's font and padding change the size that
    // the alignment below uses.
    dsSkinMenu(menu);
    const QSize size = menu->sizeHint();
    QPoint position(x, y);
    // With x = 500 and a menu 120 wide, right alignment starts it at 380 and centring at 440.
    if (flags & TPM_RIGHTALIGN)
        position.rx() -= size.width();
    else if (flags & TPM_CENTERALIGN)
        position.rx() -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN)
        position.ry() -= size.height();
    else if (flags & TPM_VCENTERALIGN)
        position.ry() -= size.height() / 2;
    // exec blocks until the menu closes and returns null when nothing was chosen.
    QAction* chosen = menu->exec(position);
    // The command id is stored in the action's data. An action without a number there gives 0,
    // which a TPM_RETURNCMD caller cannot tell from a dismissed menu.
    const int id = chosen ? chosen->data().toInt() : 0;
    if (flags & TPM_RETURNCMD)
        return id;
    // The message is posted, not sent, so the owner handles the command after this function has
    // returned.
    if (chosen && owner && !(flags & TPM_NONOTIFY))
        PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
    return chosen ? 1 : 0;
}

bool dsSetToolTip(QWidget* window, const QString& text)
{
    if (!window)
        return false;
    // An empty text takes the tip away, since Qt shows none for an empty string.
    window->setToolTip(text);
    return true;
}
