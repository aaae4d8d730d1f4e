#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class ServerDatabase;

// Votes of a meeting: the vote with its questions and options, its status
// (1 created, 2 running, 3 ended) and the answers committed to it.
class VoteStore {
public:
    static constexpr int kStatusCreated = 1;
    static constexpr int kStatusRunning = 2;
    static constexpr int kStatusEnded = 3;

    explicit VoteStore(ServerDatabase& database) : m_database(database) {}

    // Rows of the vote list: [{voteid, title, status, type, ismustanswer, expiretime, isresultshow}].
    QJsonArray Grid(qint64 meetingId);
    // Stores a `VoteInfo`; the new vote id, or 0 when the record is not a vote.
    qint64 Add(qint64 meetingId, const QJsonObject& voteInfo);
    // Replaces a vote that has not started yet.
    bool Update(qint64 voteId, const QJsonObject& voteInfo);
    // The vote as the editor reads it back; empty for an unknown id.
    QJsonObject Get(qint64 voteId);
    bool Delete(qint64 voteId);
    qint64 MeetingOf(qint64 voteId);
    bool ChangeStatus(qint64 voteId, int status);
    // `BallotInfo` of a vote, with the start time echoed back.
    QJsonObject BallotInfo(qint64 voteId, const QString& beginVoteTime);
    // Longest open answer kept, as for a question of the questions page.
    static constexpr int kMaxOpenAnswerChars = 4000;

    enum class CommitResult {
        Stored,
        // The vote does not run (and the grace after its end does not apply).
        NotRunning,
        // Not one answer per question of the vote within its options: nothing stored.
        Malformed,
        // The database did not take it: nothing stored.
        Failed,
    };
    // Stores the ballot of one participant: at most one answer per question
    // of the vote; a single-choice answer is one option letter (or none), a
    // multiple-choice one option letters without repeats, an open answer is
    // cut at kMaxOpenAnswerChars. The participant's ballot while the vote runs
    // (a second replaces the first); after its end only a first ballot within
    // `graceSeconds`.
    CommitResult Commit(qint64 voteId, qint64 meetUserId, const QString& nickname, const QJsonArray& answers, int graceSeconds = 0);

private:
    struct StoredAnswer {
        qint64 themeId = 0;
        QString selectAnswer;
        QString openAnswer;
    };
    // The answers as they are to be stored; false when one is not an answer
    // to a question of the vote, repeats a question or names no option of it.
    bool ReadBallot(qint64 voteId, const QJsonArray& answers, QList<StoredAnswer>* ballot);
    bool StoreQuestions(qint64 voteId, const QJsonValue& voteArray);
    // Answer options of a question in their order.
    QStringList OptionsOf(qint64 questionId);

    ServerDatabase& m_database;
};
