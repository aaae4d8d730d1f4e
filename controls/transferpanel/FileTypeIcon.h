#pragma once
// The icon of a file's type, found by the name alone (no file is read): the
// type from the MIME database by extension, its icon from the icon theme.

#include <QIcon>
#include <QString>

namespace FileTypeIcon {

// Null when the theme has no icon for the type.
QIcon ForFileName(const QString& fileName);

} // namespace FileTypeIcon
