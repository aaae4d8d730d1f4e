#pragma once
// What the record-address dialog does with its text, by mode. Mode 0 shows
// a finished recording and opens it, but only an existing regular file, and
// only through the desktop's opener of files, never a shell. Mode 1 is the
// vote's "other" answer, sent to everybody. The save button (1069) opens a
// web address (OpenExternalUrl) or a document on this machine: an existing
// regular file that is neither executable nor a desktop launcher, as a file
// URL through the desktop's opener of files, never a shell.

#include <QString>

namespace RecordAddr {

enum class OkAction { OpenRecording, SendOtherVote, Nothing };

OkAction ForOk(int mode);
// True for a path of an existing regular file.
bool MayOpenRecording(const QString& path);
// True for a local document the save button may open (see above).
bool MayOpenDocument(const QString& path);

} // namespace RecordAddr
