#pragma once

#include <QString>

// Removes files for meetingd's event loop without making it wait for the
// file system: freeing a large file's blocks takes milliseconds (tens of them
// for a file already on disk where the file system tells the disk what it
// freed, as one mounted with "discard" does). The name is gone when Remove
// returns; the blocks go when the last descriptor closes, which a thread of
// its own (at a lower priority) does.
class FileRemover {
public:
    // False when the name could not be removed (as QFile::remove).
    static bool Remove(const QString& path);
    // Empties a file open for writing, freeing its blocks a piece at a time
    // from its end: the kernel does not preempt a thread inside a call, and
    // freeing 40 MiB in one held its core for about 3 ms, which a woken event
    // loop placed on that core waited out. False when it could not.
    static bool Empty(int fd);
};
