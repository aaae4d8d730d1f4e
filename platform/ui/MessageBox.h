#pragma once
// Message boxes with the application's title when the caller gives none.
// Tests (and a headless run) install a handler that answers in place of the
// modal box.

#include <QString>

#include <functional>

class QWidget;

// The subset of the Windows flags and answers that the program uses.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

using MessageBoxHandler = std::function<int(QWidget* owner, const QString& text, const QString& caption, unsigned type)>;

// The title used when a caller passes an empty caption.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// Replaces the modal box; an empty handler restores it. Returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a modal box and returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(QWidget* owner, const QString& text, const QString& caption = QString(), unsigned type = MB_OK);
