#pragma once

#include <QJsonArray>
#include <QJsonObject>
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
    // Stores the answers of one participant; false when the vote is not running.
    // The participant's ballot while the vote runs (a second replaces the
    // first); after its end only a first ballot within `graceSeconds`. False when refused.
    bool Commit(qint64 voteId, qint64 meetUserId, const QString& nickname, const QJsonArray& answers, int graceSeconds = 0);

private:
    bool StoreQuestions(qint64 voteId, const QJsonValue& voteArray);
    // Answer options of a question in their order.
    QStringList OptionsOf(qint64 questionId);

    ServerDatabase& m_database;
};
