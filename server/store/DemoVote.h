#pragma once

#include <QtGlobal>

class ServerDatabase;

// The vote the demo meeting starts with: a single-choice, a multiple-choice
// and an open question, so every kind of answer page can be reached (the
// editor itself writes only single-choice and open questions).
class DemoVote {
public:
    // The new vote's id, 0 on failure. Runs inside the caller's transaction.
    static qint64 Seed(ServerDatabase& database, qint64 meetingId);
};
