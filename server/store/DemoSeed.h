#pragma once

#include <QString>

#include <vector>

class ServerDatabase;

// What the demo data offers, printed when a new database is seeded.
struct DemoLogin {
    QString userName;
    QString password;
    qint64 meetingId = 0;
    QString chairPassword;
};

// Fills a new database with one meeting, its chairman password and a few
// accounts, so that a fresh checkout can log in and join without set-up.
class DemoSeed {
public:
    static bool Seed(ServerDatabase& database, const QString& mediaHost, int rtmpPort, DemoLogin* login);

    // A recording the demo lists whose media meetingd makes itself (the
    // database holds only its name and length).
    struct Recording {
        qint64 id = 0;
        int seconds = 0;
    };
    // Those of the database's demo recordings that are still there as seeded.
    static std::vector<Recording> RecordingsWithMedia(ServerDatabase& database);
};
