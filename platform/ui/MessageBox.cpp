/*
 * Answers a message box request through an installed handler or, without one, with a modal
 * QMessageBox, translating flag bits into Qt buttons and an icon and the pressed button back into
 * an id. Title and handler live in function-local statics shared by all callers, without a lock.
 * An empty caption is replaced before the handler is asked, so both ways get the same title.
 */
#include "MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

QString& StoredTitle()
{
    static QString title;
    return title;
}

MessageBoxHandler& StoredHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

struct ButtonSet {
    unsigned type;
    QMessageBox::StandardButtons buttons;
};

constexpr ButtonSet kButtonSets[] = {
    {MB_OK, QMessageBox::Ok},
    {MB_OKCANCEL, QMessageBox::Ok | QMessageBox::Cancel},
    {MB_YESNOCANCEL, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
    {MB_YESNO, QMessageBox::Yes | QMessageBox::No},
};

struct IconChoice {
    unsigned type;
    QMessageBox::Icon icon;
};

constexpr IconChoice kIcons[] = {
    {MB_ICONERROR, QMessageBox::Critical},
    {MB_ICONQUESTION, QMessageBox::Question},
    {MB_ICONWARNING, QMessageBox::Warning},
    {MB_ICONINFORMATION, QMessageBox::Information},
};

struct Answer {
    QMessageBox::StandardButton button;
    int id;
};

constexpr Answer kAnswers[] = {
    {QMessageBox::Ok, IDOK},
    {QMessageBox::Cancel, IDCANCEL},
    {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

} // namespace

void SetApplicationTitle(const QString& title)
{
    StoredTitle() = title;
}

QString ApplicationTitle()
{
    if (!StoredTitle().isEmpty())
        return StoredTitle();
    return QCoreApplication::applicationName();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(StoredHandler());
    // A moved-from std::function has an unspecified state; this assignment gives it a defined one
    // again.
    StoredHandler() = std::move(handler);
    return previous;
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type)
{
    const QString title = caption.isEmpty() ? ApplicationTitle() : caption;
    if (StoredHandler())
        return StoredHandler()(owner, text, title, type);

    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    for (const ButtonSet& set : kButtonSets) {
        // The low four bits choose the buttons and the next four the icon: MB_YESNO |
        // MB_ICONWARNING is 0x34, so 0x4 gives Yes and No and 0x30 the warning icon. An unlisted
        // value keeps the OK button.
        if ((type & 0xF) == set.type)
            buttons = set.buttons;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    for (const IconChoice& choice : kIcons) {
        if ((type & 0xF0) == choice.type)
            icon = choice.icon;
    }
    QMessageBox box(icon, title, text, buttons, owner);
    const int pressed = box.exec();
    for (const Answer& answer : kAnswers) {
        if (pressed == answer.button)
            return answer.id;
    }
    // Closing the box without a button counts as Cancel, or as OK when there is no Cancel.
    return (buttons & QMessageBox::Cancel) ? IDCANCEL : IDOK;
}
