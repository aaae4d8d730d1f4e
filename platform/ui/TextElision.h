#pragma once
// Elides a text that our own drawing code puts into a rectangle too narrow
// for it, and tells a watcher when a text of a control lost characters (the
// gallery's text-fit check watches; the program does not).

#include <QFontMetrics>
#include <QString>

#include <functional>

class QWidget;

class TextElision
{
public:
    // control: the widget drawn; text: the whole text; needed/available: pixels.
    using Watcher = std::function<void(const QWidget* control, const QString& text, int needed, int available)>;

    // QFontMetrics::elidedText, reported to the watcher when the result is shorter than the text.
    static QString Elide(const QFontMetrics& metrics, const QString& text, int width, const QWidget* control,
                         Qt::TextElideMode mode = Qt::ElideRight);

    // One watcher at a time; an empty function removes it. UI thread only.
    static void SetWatcher(Watcher watcher);
};
