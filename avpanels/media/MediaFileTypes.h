#pragma once
// Which files the media panel shares, and the open dialog's filters.

#include <QString>
#include <QStringList>

namespace MediaFileTypes {

// The file name's extension from its last "." on, lower-cased, sought as a
// substring of the accepted-type list: "MP4" is accepted, "mkv" is not
// (although the first filter lists "*.m*"), and "as" or "w" are, since they
// are part of listed ones. A name without a "." is refused.
bool IsAccepted(const QString& path);

// The description/pattern pairs, in order, each as one Qt name filter.
QStringList NameFilters();

} // namespace MediaFileTypes
