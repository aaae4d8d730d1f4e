#pragma once
// Loads libCalvex.so by name from a folder, as a messenger does, and finds
// CreateMeeting.

#include "Calvex.h"

#include <QString>

class CalvexLoader
{
public:
    ~CalvexLoader(); // the library stays loaded: its meeting objects are never freed

    // False with Error() set when the library or its entry is missing.
    bool Load(const QString& folder);
    CreateMeetingFunction Entry() const { return m_entry; }
    const QString& Error() const { return m_error; }
    // The build's library folder: TESSALY_BIN_DIR, else beside the program.
    static QString BuildLibraryFolder();

private:
    void* m_handle = nullptr;
    CreateMeetingFunction m_entry = nullptr;
    QString m_error;
};
