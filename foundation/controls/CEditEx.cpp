/*
 * Gives a line edit its own context menu. A context-menu event builds a fresh menu from one shared
 * set of texts and the edit's present state, tracks it, and hands the chosen command number to the
 * matching QLineEdit operation.
 */
#include "CEditEx.h"

#include "SkinKit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>

namespace {

// One set serves all edits. Menus read it when they are built, so changed texts show from the next
// menu on.
EditMenuTexts& Texts()
{
    static EditMenuTexts texts;
    return texts;
}

} // namespace

CEditEx::CEditEx(QWidget* parent)
    : QLineEdit(parent)
{
}

void CEditEx::SetMenuTexts(const EditMenuTexts& texts) { Texts() = texts; }

const EditMenuTexts& CEditEx::MenuTexts() { return Texts(); }

std::unique_ptr<QMenu> CEditEx::BuildContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    const EditMenuTexts& texts = Texts();
    const bool readOnly = isReadOnly();
    const bool noSelection = !hasSelectedText();
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    const bool clipboardHasText = clipboard && clipboard->hasText();
    // Without a selection selectionStart() is -1, so this is false even for an empty text; the
    // entry tests that case itself.
    const bool allSelected = selectionStart() == 0 && selectedText().size() == text().size();

    struct Entry {
        const QString* text;
        int command;
        bool greyed;
    };
    // Each command carries its own text: cut says cut and copy says copy.
    const Entry entries[] = {
        {&texts.undo, kUndo, !isUndoAvailable() || readOnly},
        {nullptr, 0, false},
        {&texts.cut, kCut, noSelection || readOnly},
        {&texts.copy, kCopy, noSelection},
        {&texts.paste, kPaste, !clipboardHasText || readOnly},
        {&texts.del, kClear, noSelection || readOnly},
        {nullptr, 0, false},
        {&texts.selectAll, kSelectAll, text().isEmpty() || allSelected},
    };
    for (const Entry& entry : entries) {
        // A null pointer marks a separator. An empty text still makes an entry.
        if (!entry.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(*entry.text);
        action->setData(entry.command);
        action->setEnabled(!entry.greyed);
    }
    return menu;
}

// Runs the low word of the command without looking at the greying, which BuildContextMenu alone
// decides. True means the command is known, not that the text changed.
bool CEditEx::OnCommand(int command)
{
    switch (command & 0xFFFF) {
    case kUndo:
        undo();
        return true;
    case kCut:
        cut();
        return true;
    case kCopy:
        copy();
        return true;
    case kPaste:
        paste();
        return true;
    case kClear:
        del();
        return true;
    case kSelectAll:
        selectAll();
        return true;
    default:
        return false;
    }
}

void CEditEx::contextMenuEvent(QContextMenuEvent* event)
{
    // The popup reason leaves the selection alone, while focus by tab would select everything and
    // change what the menu offers.
    setFocus(Qt::PopupFocusReason);
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    const QPoint at = event->globalPos();
    int command = dsTrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x(), at.y(), this);
    if (command != 0)
        OnCommand(command);
}
