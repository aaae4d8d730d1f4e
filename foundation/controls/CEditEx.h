#pragma once

#include <QLineEdit>
#include <QString>

#include <memory>

class QMenu;

// The texts of the edit's context menu; the localisation fills them from the
// language file ("EDITEX_menu_Undo" ...) and again after a language switch.
struct EditMenuTexts {
    QString undo;
    QString cut;
    QString copy;
    QString paste;
    QString del;
    QString selectAll;
};

// An edit box whose context menu takes its texts from the UI-text table.
class CEditEx : public QLineEdit {
    Q_OBJECT
public:
    // Menu commands: the message numbers of the classic edit operations.
    static constexpr int kUndo = 199;
    static constexpr int kCut = 768;
    static constexpr int kCopy = 769;
    static constexpr int kPaste = 770;
    static constexpr int kClear = 771;
    static constexpr int kSelectAll = 0x7400;

    explicit CEditEx(QWidget* parent = nullptr);

    static void SetMenuTexts(const EditMenuTexts& texts);
    static const EditMenuTexts& MenuTexts();

    // The eight entries in their order, each greyed as the edit's state says.
    std::unique_ptr<QMenu> BuildContextMenu();
    // Runs a menu command; false for a command the edit does not know.
    bool OnCommand(int command);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
