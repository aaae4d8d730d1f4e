/*
 * Answers questions about the running window tree, one text line in and one JSON line out, over a
 * local socket. OnConnection ties each socket to OnReadable, which cuts the input into lines and
 * hands them to Answer; that picks a helper by the first word. The helpers look the widgets up
 * afresh for every request, so nothing is cached between two questions, and end in Reply or
 * Refuse. The "dom" request goes round Answer, because its result comes back from the browser
 * engine in a callback and has to be written to the socket then.
 */
#include "DebugQuery.h"

#include "CDialogBase.h"
#include "CListItemData.h"
#include "CMyListCtrl.h"
#include "CVideoDlg.h"
#include "DialogBuilder.h"
#include "GalleryChecks.h"
#include "SkinItemDelegate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>

#if TESSALY_DATA_AREA_PAGES
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#endif

namespace {

// A request line is bounded: anything longer is not one of ours.
constexpr qint64 kLongestRequest = 4096;

// Gives [x, y, width, height] with the corner in screen coordinates. A 200 by 30 widget whose top
// left corner is at 100,50 on the screen gives [100,50,200,30].
QJsonArray RectOf(const QWidget* widget)
{
    const QPoint corner = widget->mapToGlobal(QPoint(0, 0));
    return {corner.x(), corner.y(), widget->width(), widget->height()};
}

// Takes the object by value, so "ok" goes into a copy. Compact JSON escapes line breaks inside
// strings and writes none of its own, so the one '\n' the callers add marks the end of the answer.
QByteArray Reply(QJsonObject object)
{
    object.insert(QStringLiteral("ok"), true);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray Refuse(const QString& error)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}})
        .toJson(QJsonDocument::Compact);
}

// Qt still counts the widgets of a minimized window as visible, hence the second test. The window
// asked is the widget's own, which matters for a dialog that is a child of another window.
bool Shown(const QWidget* widget)
{
    return widget->isVisible() && !widget->window()->isMinimized();
}

// The first visible widget of that class, top-level windows first in their order.
QWidget* FindPanel(const QString& className)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!Shown(top))
            continue;
        // The name must match exactly: a class derived from the wanted one does not count.
        // findChildren leaves out the widget it is called on, so the top-level window needs this
        // test of its own.
        if (QString::fromLatin1(top->metaObject()->className()) == className)
            return top;
        for (QWidget* child : top->findChildren<QWidget*>()) {
            if (Shown(child) && QString::fromLatin1(child->metaObject()->className()) == className)
                return child;
        }
    }
    return nullptr;
}

// Expects the verb, a class and a control id in words[0] to words[2]. Each path that returns null
// also sets *error. Callers that cast the result rely on this: a null cast with an empty error
// means that the control exists but is of another type.
QWidget* FindControl(const QStringList& words, QString* error)
{
    if (words.size() < 3) {
        *error = QStringLiteral("wants a class and a control id");
        return nullptr;
    }
    QWidget* panel = FindPanel(words[1]);
    if (!panel) {
        *error = QStringLiteral("no visible ") + words[1];
        return nullptr;
    }
    // toInt gives 0 for text that is no number, and 0 is the id that stands for the panel itself.
    // Without the flag, a mistyped id would be answered with the panel.
    bool number = false;
    const int id = words[2].toInt(&number);
    if (!number) {
        *error = QStringLiteral("the control id is a number");
        return nullptr;
    }
    if (id == 0)
        return panel;
    QWidget* control = GetDlgItem(panel, id);
    if (!control)
        *error = QStringLiteral("no control %1 in %2").arg(id).arg(words[1]);
    return control;
}

// Makes a label comparable with what a user reads: "&Open" becomes "Open". The text is a copy, so
// the widget's own label keeps its mnemonic.
QString WithoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// What a list cell shows: its own text, else what the skin draws in it (a
// drawn value or a link's text).
QString CellText(const QTableWidget* table, int row, int column)
{
    // A table holds no item for a cell that was never filled. Such a cell counts as empty text,
    // which keeps its place among the columns of the row.
    const QTableWidgetItem* item = table->item(row, column);
    if (!item)
        return QString();
    if (!item->text().isEmpty())
        return item->text();
    const QVariantMap link = item->data(SkinItemDelegate::EventRole).toMap();
    if (!link.value(QStringLiteral("text")).toString().isEmpty())
        return link.value(QStringLiteral("text")).toString();
    QStringList drawn;
    // The map is sorted by key, so the drawn strings are joined in the order of their keys, not of
    // their places in the cell. Values that are not strings are passed over.
    const QVariantMap items = item->data(SkinItemDelegate::ItemsRole).toMap();
    for (auto value = items.cbegin(); value != items.cend(); ++value)
        if (value.value().typeId() == QMetaType::QString)
            drawn << value.value().toString();
    return drawn.join(QLatin1Char(' '));
}

// Appends what this one widget shows and does not go down to its children; callers that want a
// whole panel walk the children themselves. The first matching type decides, and accessibleName is
// asked only when none of the types before it fits.
void AddTexts(const QWidget* widget, QJsonArray& texts)
{
    if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << CellText(table, row, column);
            // One entry stands for a whole row. The cells are parted by tabs and empty ones are
            // kept, so A, nothing and C give "A\t\tC" and a reader can still count columns.
            texts.append(cells.join(QLatin1Char('\t')));
        }
    } else if (const auto* tree = qobject_cast<const QTreeWidget*>(widget)) {
        // Only the top-level items are read; items nested below them add no entry.
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < tree->columnCount(); ++column)
                cells << tree->topLevelItem(row)->text(column);
            texts.append(cells.join(QLatin1Char('\t')));
        }
    } else if (const auto* items = qobject_cast<const QListWidget*>(widget)) {
        for (int row = 0; row < items->count(); ++row)
            texts.append(items->item(row)->text());
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        // Blank lines are dropped, so an entry's index is not the line's number in the box.
        for (const QString& line : plain->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            texts.append(line);
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        for (const QString& line : rich->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            texts.append(line);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // A field that hides or masks its input, such as a password box, adds nothing: its text
        // must not leave through an answer.
        if (edit->echoMode() == QLineEdit::Normal && !edit->text().isEmpty())
            texts.append(edit->text());
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!button->text().isEmpty())
            texts.append(WithoutMnemonic(button->text()));
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
        for (int tab = 0; tab < tabs->count(); ++tab)
            texts.append(tabs->tabText(tab));
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        texts.append(combo->currentText());
    } else if (!widget->accessibleName().isEmpty()) {
        // A widget that draws its own text names it, one line each.
        for (const QString& line : widget->accessibleName().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            texts.append(line);
    }
}

// The first visible part of the panel (the panel too) that shows a text
// holding `text`: where it is and what it shows.
QByteArray Where(const QStringList& words, const QString& request)
{
    // A missing class reads as an empty string here, which matches no class name, so the request
    // is refused without a check of the word count.
    QWidget* panel = FindPanel(words.value(1));
    if (!panel)
        return Refuse(QStringLiteral("no visible ") + words.value(1));
    // Takes all that follows the second space, inner spaces included: "where CFoo Two words" looks
    // for "Two words". The fields are counted at single spaces, so the words before the text must
    // be parted by exactly one.
    const QString text = request.section(QLatin1Char(' '), 2).trimmed();
    if (text.isEmpty())
        return Refuse(QStringLiteral("wants a class and a text"));
    // The panel goes first in the list, so a text it shows itself wins over the same text in one
    // of its children.
    QList<QWidget*> parts{panel};
    parts << panel->findChildren<QWidget*>();
    for (QWidget* part : parts) {
        if (!Shown(part))
            continue;
        QJsonArray texts;
        AddTexts(part, texts);
        // The match is a case-sensitive search within one entry. For a table an entry is a whole
        // row joined by tabs, and the rectangle sent back is that of the table, not of the row.
        // All the texts of the widget go out, not just the one that matched.
        for (const QJsonValue& shown : texts)
            if (shown.toString().contains(text))
                return Reply({{QStringLiteral("rect"), RectOf(part)}, {QStringLiteral("texts"), texts},
                              {QStringLiteral("window"), part->window()->windowTitle()}});
    }
    return Refuse(QStringLiteral("nothing in %1 shows %2").arg(words.value(1), text));
}

// How a text box shows the first occurrence of a text: its weight, colour
// and size, as the characters carry them.
QByteArray TextFormat(const QStringList& words, const QString& request)
{
    QString error;
    // The cast passes null through, so one test covers both a failed lookup and a control that is
    // no QTextEdit; the error text tells the two apart.
    auto* box = qobject_cast<QTextEdit*>(FindControl(words, &error));
    if (!box)
        return Refuse(error.isEmpty() ? QStringLiteral("not a text box") : error);
    const QString text = request.section(QLatin1Char(' '), 3).trimmed();
    if (text.isEmpty())
        return Refuse(QStringLiteral("wants a class, a control id and a text"));
    // Without flags, find ignores case, unlike the search in Where. A null cursor means that
    // nothing was found.
    QTextCursor found = box->document()->find(text);
    if (found.isNull())
        return Refuse(QStringLiteral("the box does not show ") + text);
    // charFormat describes the character before the cursor, so the cursor has to stand just behind
    // the first character found. For a match starting at 5 it moves to 6 and reads the format of
    // character 5; left at 5, it could report the text in front of the match.
    found.setPosition(found.selectionStart() + 1);
    const QTextCharFormat format = found.charFormat();
    // These are the formats set on the characters themselves. Where no point size is set on them,
    // "points" is 0, even though the box draws the text in its own font.
    return Reply({{QStringLiteral("bold"), format.fontWeight() >= QFont::Bold},
                  {QStringLiteral("italic"), format.fontItalic()},
                  {QStringLiteral("color"), format.foreground().color().name()},
                  {QStringLiteral("points"), format.fontPointSize()}});
}

QByteArray Windows()
{
    QJsonArray windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // An open popup menu is a top-level widget too. It is left out here, as menus are asked
        // for through MenuItem.
        if (!Shown(top) || qobject_cast<QMenu*>(top))
            continue;
        windows.append(QJsonObject{{QStringLiteral("title"), top->windowTitle()},
                                   {QStringLiteral("class"), QString::fromLatin1(top->metaObject()->className())},
                                   {QStringLiteral("rect"), RectOf(top)},
                                   {QStringLiteral("onTop"), top->windowFlags().testFlag(Qt::WindowStaysOnTopHint)}});
    }
    return Reply({{QStringLiteral("windows"), windows}});
}

QByteArray MenuItem(const QString& text)
{
    // An open submenu is a popup window of its own, so this walk over the top-level widgets finds
    // its items without going down from the parent menu.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction* action : menu->actions()) {
            // The whole label must match once the ampersands are gone. Of several items with the
            // same text, the first is the one answered.
            if (action->isSeparator() || WithoutMnemonic(action->text()) != text)
                continue;
            // actionGeometry counts from the menu's own corner, so the item's corner is mapped to
            // the screen before it goes out. The size needs no change.
            const QRect item = menu->actionGeometry(action);
            const QPoint corner = menu->mapToGlobal(item.topLeft());
            return Reply({{QStringLiteral("rect"), QJsonArray{corner.x(), corner.y(), item.width(), item.height()}},
                          {QStringLiteral("enabled"), action->isEnabled()},
                          {QStringLiteral("checked"), action->isChecked()}});
        }
    }
    return Refuse(QStringLiteral("no open menu holds ") + text);
}

// A tab by its text, in any visible tab bar.
QByteArray Tab(const QString& text)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QTabBar* tabs : top->findChildren<QTabBar*>()) {
            if (!Shown(tabs))
                continue;
            for (int tab = 0; tab < tabs->count(); ++tab) {
                // The tab's text is compared as it stands, with no ampersand taken out, so the
                // request must spell it exactly as the tab bar holds it.
                if (tabs->tabText(tab) != text)
                    continue;
                const QRect rect = tabs->tabRect(tab);
                const QPoint corner = tabs->mapToGlobal(rect.topLeft());
                return Reply({{QStringLiteral("rect"), QJsonArray{corner.x(), corner.y(), rect.width(), rect.height()}},
                              {QStringLiteral("current"), tabs->currentIndex() == tab},
                              {QStringLiteral("window"), tabs->window()->windowTitle()}});
            }
        }
    }
    return Refuse(QStringLiteral("no visible tab ") + text);
}

// A push button by its text: the modal window's first, as that is where a click can go.
QByteArray Button(const QString& text)
{
    QList<QWidget*> windows;
    if (QWidget* modal = QApplication::activeModalWidget())
        windows << modal;
    // The modal window comes up a second time in this list. That does no harm: the first match
    // returns, and a second pass over a window without the button finds nothing again. When the
    // modal window lacks the button, the other windows are still searched.
    windows << QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!Shown(window))
            continue;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (Shown(button) && WithoutMnemonic(button->text()) == text)
                return Reply({{QStringLiteral("rect"), RectOf(button)}, {QStringLiteral("enabled"), button->isEnabled()},
                              {QStringLiteral("window"), button->window()->windowTitle()}});
        }
    }
    return Refuse(QStringLiteral("no visible button ") + text);
}

// The rows of one kind in the list of the first visible panel of a class,
// each as `describe` makes it, with where the row is on the screen.
QByteArray ListRows(const QString& panelClass, int kind, const QString& missing,
                    const std::function<QJsonObject(const CListItemData&)>& describe)
{
    // The missing panel and the panel without a list get the same answer, the `missing` text. An
    // existing list without rows of the wanted kind is no failure: it gives "ok" with an empty
    // array.
    QWidget* panel = FindPanel(panelClass);
    auto* list = panel ? panel->findChild<CMyListCtrl*>() : nullptr;
    if (!list)
        return Refuse(missing);
    QJsonArray rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        const CListItemData* data = list->GetItemData(row);
        // One list can mix rows of several kinds. Rows of another kind, or with no data attached,
        // are skipped, so an index in the answer need not be the row number in the list.
        if (!data || data->kind != kind)
            continue;
        QJsonObject described = describe(*data);
        const QRect cell = list->RowRect(row);
        // The row's rectangle is taken as relative to the viewport, the scrolled area inside the
        // list's frame and headers. Mapping it from the list itself would shift it by their size.
        const QPoint corner = list->viewport()->mapToGlobal(cell.topLeft());
        described.insert(QStringLiteral("rect"), QJsonArray{corner.x(), corner.y(), cell.width(), cell.height()});
        rows.append(described);
    }
    return Reply({{QStringLiteral("rows"), rows}});
}

// A participant counts as chairman when either the flag or the user type says so; the two are
// joined here so that a reader needs to look at one field only.
QByteArray Roster()
{
    return ListRows(QStringLiteral("CUserListDlg"), CListItemData::kParticipantRow, QStringLiteral("no visible participant list"),
                    [](const CListItemData& data) {
                        return QJsonObject{{QStringLiteral("name"), data.name},
                                           {QStringLiteral("user"), static_cast<int>(data.userId)},
                                           {QStringLiteral("camera"), data.cameraIndex},
                                           {QStringLiteral("chairman"), data.chairman || data.userType == 1},
                                           {QStringLiteral("audio"), data.audioStatus},
                                           {QStringLiteral("video"), data.videoStatus},
                                           {QStringLiteral("operate"), data.operateStatus}};
                    });
}

// The document list's rows: name, id, page shown, page count, and whether it
// is the current one.
QByteArray Documents()
{
    return ListRows(QStringLiteral("CDocListDlg"), CListItemData::kDocumentRow, QStringLiteral("no visible document list"),
                    [](const CListItemData& data) {
                        return QJsonObject{{QStringLiteral("name"), data.documentName},
                                           {QStringLiteral("file"), data.fileId},
                                           {QStringLiteral("page"), data.currentPage},
                                           {QStringLiteral("pages"), data.pageCount},
                                           {QStringLiteral("current"), data.current}};
                    });
}

// The rectangle is that of the picture inside the tile, not of the whole tile. No tiles on the
// screen is a valid state and gives an empty array, not a refusal.
QByteArray Videos()
{
    QJsonArray tiles;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (CVideoDlg* tile : top->findChildren<CVideoDlg*>()) {
            if (!Shown(tile))
                continue;
            int user = 0;
            int camera = 0;
            tile->GetVideo(&user, &camera);
            tiles.append(QJsonObject{{QStringLiteral("user"), user},
                                     {QStringLiteral("camera"), camera},
                                     {QStringLiteral("rect"), RectOf(&tile->Picture())}});
        }
    }
    return Reply({{QStringLiteral("tiles"), tiles}});
}

// Reads the elements a CSS selector picks in the page a panel's browser view
// shows: their rendered texts, in document order. The page's own scripts do
// not see the read (it runs in the application's own script world), and it
// changes nothing. Answers later, once the view has run it.
void AnswerDom(QLocalSocket* socket, const QStringList& words, const QString& request)
{
    // Each way out of this function must write exactly one line, at once or later in the callback,
    // or the asker waits for an answer that never comes.
    if (words.size() < 3) {
        socket->write(Refuse(QStringLiteral("wants a class and a selector")) + '\n');
        return;
    }
#if TESSALY_DATA_AREA_PAGES
    QWidget* panel = FindPanel(words[1]);
    if (!panel) {
        socket->write(Refuse(QStringLiteral("no visible ") + words[1]) + '\n');
        return;
    }
    // The panel may itself be the browser view. If it is not, the first shown view among its
    // children is taken; the test for null in the loop keeps later ones from replacing it.
    QWebEngineView* view = qobject_cast<QWebEngineView*>(panel);
    for (QWebEngineView* child : panel->findChildren<QWebEngineView*>())
        if (!view && Shown(child))
            view = child;
    if (!view) {
        socket->write(Refuse(QStringLiteral("no browser view in ") + words[1]) + '\n');
        return;
    }
    // The selector may hold spaces, as in "div > p", so it is the rest of the line and not a
    // single word. It is wrapped in a JSON array, and the script takes it out again as s[0].
    const QString selector = request.section(QLatin1Char(' '), 2).trimmed();
    // The selector goes in as a JSON string: it stays a string whatever it holds.
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact));
    // Each element as [text, left, top, width, height, enabled] in the page's
    // own pixels; the rectangle goes out on the screen, so a journey can click it.
    const QString script =
        QStringLiteral("(function(s){return Array.from(document.querySelectorAll(s[0]),function(e){"
                       "var r=e.getBoundingClientRect();return [e.innerText,r.left,r.top,r.width,r.height,!e.disabled];});})(%1)")
            .arg(quoted);
    // The address is read when the request comes in. Should the page move on before the script has
    // run, the answer still names the address of that earlier moment.
    const QString address = view->url().toString();
    // The script's result arrives later from the event loop. By then the asker may have hung up,
    // which deletes the socket, or the view may have been closed; the guarded pointers turn null
    // in both cases instead of dangling.
    QPointer<QLocalSocket> guarded(socket);
    QPointer<QWebEngineView> guardedView(view);
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [guarded, guardedView, address](const QVariant& result) {
        if (!guarded)
            return;
        QJsonArray texts;
        QJsonArray rects;
        QJsonArray enabled;
        // With the view gone, the texts still go out, but the rectangles are then plain page
        // pixels counted from 0,0.
        const qreal zoom = guardedView ? guardedView->zoomFactor() : 1.0;
        const QPoint origin = guardedView ? guardedView->mapToGlobal(QPoint(0, 0)) : QPoint();
        // A result that is not a list, such as an invalid value, reads as an empty list here. The
        // answer is then "ok" with empty arrays, just as for a selector that picks nothing.
        for (const QVariant& element : result.toList()) {
            const QVariantList fields = element.toList();
            texts.append(fields.value(0).toString());
            // Page pixels are scaled by the zoom and shifted by the view's corner on the screen.
            // With zoom 1.5 and the view at 100,200, an element at 40,10 of 80 by 20 comes out as
            // [160,215,120,30].
            rects.append(QJsonArray{origin.x() + qRound(fields.value(1).toDouble() * zoom),
                                    origin.y() + qRound(fields.value(2).toDouble() * zoom),
                                    qRound(fields.value(3).toDouble() * zoom), qRound(fields.value(4).toDouble() * zoom)});
            enabled.append(fields.value(5).toBool());
        }
        guarded->write(Reply({{QStringLiteral("texts"), texts}, {QStringLiteral("rects"), rects},
                              {QStringLiteral("enabled"), enabled}, {QStringLiteral("url"), address}}) + '\n');
    });
#else
    Q_UNUSED(request);
    socket->write(Refuse(QStringLiteral("no browser engine in this build")) + '\n');
#endif
}

} // namespace

DebugQuery::DebugQuery(QObject* parent) : QObject(parent) {}

// Null means either that the variable is unset or empty, or that the socket could not be opened;
// the caller is not told which. A returned object belongs to `parent`.
DebugQuery* DebugQuery::StartFromEnvironment(QObject* parent)
{
    const QString path = qEnvironmentVariable("TESSALY_DEBUG_QUERY");
    if (path.isEmpty())
        return nullptr;
    auto* query = new DebugQuery(parent);
    if (!query->Listen(path)) {
        delete query;
        return nullptr;
    }
    return query;
}

bool DebugQuery::Listen(const QString& path)
{
    m_pServer = new QLocalServer(this);
    // The access option takes effect when the socket is created, so it has to be set before
    // listen.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(path))
        return false;
    connect(m_pServer, &QLocalServer::newConnection, this, &DebugQuery::OnConnection);
    return true;
}

void DebugQuery::OnConnection()
{
    // Several clients may be waiting by the time the signal is handled, so the loop takes
    // connections until none is left.
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        // The socket may still be in the middle of its own signal when it disconnects, so it is
        // deleted from the event loop and not on the spot.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
    }
}

void DebugQuery::OnReadable(QLocalSocket* socket)
{
    // One readyRead may bring several lines or only part of one. Full lines are answered in turn;
    // a partial one stays in the socket's buffer until the rest arrives.
    while (socket->canReadLine()) {
        const QString request = QString::fromUtf8(socket->readLine(kLongestRequest)).trimmed();
        const QStringList words = request.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A "dom" answer is written later, so a request sent after it on the same socket can be
        // answered first. An asker that needs the order waits for each answer before the next
        // question.
        if (words.value(0) == QLatin1String("dom"))
            AnswerDom(socket, words, request);
        else
            socket->write(Answer(request) + '\n');
    }
    // Input without a line end may not pile up without bound: 4096 waiting bytes are still kept,
    // one more ends the connection.
    if (!socket->canReadLine() && socket->bytesAvailable() > kLongestRequest)
        socket->abort();
}

// Splits the line itself, since it is public and gets nothing but the text. It does not know
// "dom", which OnReadable takes out beforehand: called directly with it, this gives "unknown
// request".
QByteArray DebugQuery::Answer(const QString& request)
{
    const QStringList words = request.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return Refuse(QStringLiteral("empty request"));
    const QString& verb = words[0];
    if (verb == QLatin1String("windows"))
        return Windows();
    if (verb == QLatin1String("roster"))
        return Roster();
    if (verb == QLatin1String("focus")) {
        const QWidget* active = QApplication::activeWindow();
        const QWidget* focus = QApplication::focusWidget();
        const QWidget* panel = focus;
        // Climbs from the focused widget, itself included, to the nearest one derived from
        // CDialogBase. inherits accepts derived classes, where FindPanel wants the exact name.
        // With no such ancestor, the panel's name goes out empty.
        while (panel && !panel->inherits("CDialogBase"))
            panel = panel->parentWidget();
        return Reply({{QStringLiteral("window"), active ? active->windowTitle() : QString()},
                      {QStringLiteral("widget"), focus ? QString::fromLatin1(focus->metaObject()->className()) : QString()},
                      {QStringLiteral("panel"), panel ? QString::fromLatin1(panel->metaObject()->className()) : QString()}});
    }
    if (verb == QLatin1String("videos"))
        return Videos();
    if (verb == QLatin1String("documents"))
        return Documents();
    if (verb == QLatin1String("tab"))
        return Tab(request.section(QLatin1Char(' '), 1).trimmed());
    if (verb == QLatin1String("button"))
        return Button(request.section(QLatin1Char(' '), 1).trimmed());
    if (verb == QLatin1String("menu"))
        return MenuItem(request.section(QLatin1Char(' '), 1).trimmed());
    if (verb == QLatin1String("check")) {
        QWidget* window = FindPanel(words.value(1));
        if (!window)
            return Refuse(QStringLiteral("no visible ") + words.value(1));
        // "part": the window shows only the upper part of its form on purpose.
        const bool part = words.value(2) == QLatin1String("part");
        // The mark is set for the length of the checks only, and the earlier value is put back
        // afterwards. If the window had none, `kept` is an invalid QVariant, and setting that
        // removes the property again. Any new return between the two steps would have to restore
        // it as well.
        const QVariant kept = window->property(GalleryChecks::kShowsPartOfForm);
        if (part)
            window->setProperty(GalleryChecks::kShowsPartOfForm, true);
        QJsonArray findings;
        for (const QString& finding : GalleryChecks::CheckControlsInside(*window) + GalleryChecks::CheckTextsFit(*window))
            findings.append(finding);
        if (part)
            window->setProperty(GalleryChecks::kShowsPartOfForm, kept);
        return Reply({{QStringLiteral("findings"), findings}, {QStringLiteral("rect"), RectOf(window)}});
    }
    if (verb == QLatin1String("where"))
        return Where(words, request);
    if (verb == QLatin1String("format"))
        return TextFormat(words, request);
    if (verb == QLatin1String("cell")) {
        QString error;
        auto* table = qobject_cast<QTableWidget*>(FindControl(words, &error));
        if (!table)
            return Refuse(error.isEmpty() ? QStringLiteral("not a list") : error);
        // A missing or unreadable number counts as 0, so "cell CFoo 5" asks for the cell at row 0,
        // column 0.
        const int row = words.value(3).toInt();
        const int column = words.value(4).toInt();
        // Null both for a place outside the table and for a cell that was never filled, so an
        // empty-looking cell can be refused here.
        const QTableWidgetItem* item = table->item(row, column);
        if (!item)
            return Refuse(QStringLiteral("no cell %1,%2").arg(row).arg(column));
        const QRect cell = table->visualItemRect(item);
        const QPoint corner = table->viewport()->mapToGlobal(cell.topLeft());
        return Reply({{QStringLiteral("rect"), QJsonArray{corner.x(), corner.y(), cell.width(), cell.height()}}});
    }
    if (verb == QLatin1String("rect") || verb == QLatin1String("texts") || verb == QLatin1String("enabled")) {
        QString error;
        QWidget* control = FindControl(words, &error);
        if (!control)
            return Refuse(error);
        if (verb == QLatin1String("rect"))
            return Reply({{QStringLiteral("rect"), RectOf(control)}, {QStringLiteral("window"), control->window()->windowTitle()}});
        // isEnabled is also false when a parent is disabled, so the answer holds for the control
        // as it stands in its window.
        if (verb == QLatin1String("enabled"))
            return Reply({{QStringLiteral("enabled"), control->isEnabled()}});
        QJsonArray texts;
        AddTexts(control, texts);
        // The control's own texts are read whether or not it is shown, but a hidden child is
        // skipped, such as a page behind another tab.
        for (const QWidget* child : control->findChildren<QWidget*>())
            if (Shown(child))
                AddTexts(child, texts);
        return Reply({{QStringLiteral("texts"), texts}});
    }
    return Refuse(QStringLiteral("unknown request ") + verb);
}
