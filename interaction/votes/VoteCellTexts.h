#pragma once

#include <QString>

struct VoteGridRow;

// The texts of a vote list row's cells 2-4, from the language table.
class VoteCellTexts {
public:
    // 1 not started, 2 running, 3 ended, anything else "no vote".
    static const QString& Status(int status);
    // 1 signed, anything else anonymous.
    static const QString& Type(int type);
    // Non-zero: must answer.
    static const QString& MustAnswer(int mustAnswer);
};
