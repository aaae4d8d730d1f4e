#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class ServerDatabase;

// Questions and answers of a meeting, kept as the client's `QAMessage` records.
class QuestionStore {
public:
    explicit QuestionStore(ServerDatabase& database) : m_database(database) {}

    // Stores a question (question_id 0) or an answer and returns the stored
    // record with its new "id"; empty when the record cannot be stored.
    QJsonObject Save(qint64 meetingId, const QJsonObject& message);
    // The meeting's questions and answers in the order they were stored, with
    // "id" and "question_id" as text as the list reply carries them.
    QJsonArray List(qint64 meetingId);
    bool SetFlag(qint64 id, const QString& flag);
    bool ClearAll(qint64 meetingId);
    // Removes a question and its answers.
    bool ClearById(qint64 id);
    // The meeting of a question or answer; 0 when none has that id.
    qint64 MeetingOf(qint64 id);
    bool IsQuestion(qint64 id);
    // A valid flag is two characters, each "1" or "2".
    static bool IsValidFlag(const QString& flag);

private:
    ServerDatabase& m_database;
};
