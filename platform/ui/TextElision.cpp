/*
 * Shortens a text to a pixel width and, when the result differs, tells the one stored watcher the
 * full text, the width it needs and the width it had.
 */
#include "TextElision.h"

namespace {

TextElision::Watcher& CurrentWatcher()
{
    static TextElision::Watcher watcher;
    return watcher;
}

} // namespace

QString TextElision::Elide(const QFontMetrics& metrics, const QString& text, int width, const QWidget* control,
                           Qt::TextElideMode mode)
{
    const QString shown = metrics.elidedText(text, mode, width);
    if (shown != text && CurrentWatcher())
        CurrentWatcher()(control, text, metrics.horizontalAdvance(text), width);
    return shown;
}

void TextElision::SetWatcher(Watcher watcher)
{
    CurrentWatcher() = std::move(watcher);
}
