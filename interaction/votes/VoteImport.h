#pragma once

#include <QString>

// The editor's import of a question text from a file.
class VoteImport {
public:
    // One block from the start of the file; a longer file is cut there.
    static constexpr qint64 kBlockBytes = 64 * 1024;

    enum class Result { Ok, OpenFailed };

    // Reads the first block of `path` as UTF-8 (a character cut by the block
    // end is dropped, a byte-order mark skipped).
    static Result ReadBlock(const QString& path, QString& text);
    // The title a file gives when the title is empty: its name with every
    // occurrence of "." and its extension removed ("Poll.txt" gives "Poll").
    static QString TitleOf(const QString& path);
};
