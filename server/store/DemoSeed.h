#pragma once

#include <QString>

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
};
