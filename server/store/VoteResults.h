#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ServerDatabase;

// What a vote's results page shows, read from the stored answers: per
// question its options with their counts (and voters of a signed vote), or
// the open answers.
class VoteResults {
public:
    struct Option {
        QString text;
        int count = 0;
        QStringList voters; // signed votes only
    };
    struct OpenAnswer {
        QString voter; // signed votes only
        QString text;
    };
    struct Question {
        QString content;
        int themeType = 0; // 0 single choice, 1 multiple choice, 2 open answer
        QList<Option> options;
        QList<OpenAnswer> openAnswers;
    };

    QString title;
    int type = 0;   // 1 signed
    int status = 0; // 1 created, 2 running, 3 ended
    int ballots = 0; // participants who committed answers
    QList<Question> questions;

    // False for an unknown vote. Answers are read with one query: a
    // participant's last answer to each question; an answer letter counts
    // once per ballot (a single-choice answer its first letter only), and
    // letters naming no option are ignored. No option counts more ballots
    // than there are.
    static bool Read(ServerDatabase& database, qint64 voteId, VoteResults& results);
};
