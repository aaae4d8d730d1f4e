/*
 * Keeps questions and answers in one table, where question_id 0 marks a question and another value
 * names the question being answered. Save fills in what the client's record lacks, stores it and
 * returns it with its new id; List rebuilds such records from the rows. Flags can be changed on
 * questions only, and removing a question takes its answers along.
 */
#include "QuestionStore.h"

#include "JsonField.h"
#include "ServerDatabase.h"

bool QuestionStore::IsValidFlag(const QString& flag)
{
    return flag.size() == 2 && (flag[0] == u'1' || flag[0] == u'2') && (flag[1] == u'1' || flag[1] == u'2');
}

QJsonObject QuestionStore::Save(qint64 meetingId, const QJsonObject& message)
{
    const qint64 questionId = JsonField::Number(message.value(QStringLiteral("question_id")));
    QString flag = message.value(QStringLiteral("flag")).toString();
    // A missing or malformed flag does not refuse the record; it is stored as "22".
    if (!IsValidFlag(flag))
        flag = QStringLiteral("22");
    // The client may send this id as a number or as text; a missing one is stored as "0".
    const QString buddy = JsonField::Text(message.value(QStringLiteral("buddy_id")));
    const QString name = message.value(QStringLiteral("name")).toString();
    const QString text = message.value(QStringLiteral("message")).toString();
    const qint64 id = m_database.Insert(
        QStringLiteral("INSERT INTO questions (meeting_id, question_id, buddy_id, name, message, flag) VALUES (?, ?, ?, ?, ?, ?)"),
        {meetingId, questionId, buddy.isEmpty() ? QStringLiteral("0") : buddy, name, text, flag});
    if (id <= 0)
        return {};
    // Starts from the received message, so fields without a column survive in the reply. The
    // inserts then put the normalised values over the received ones.
    QJsonObject stored = message;
    stored.insert(QStringLiteral("id"), id);
    stored.insert(QStringLiteral("question_id"), questionId);
    stored.insert(QStringLiteral("flag"), flag);
    return stored;
}

QJsonArray QuestionStore::List(qint64 meetingId)
{
    static constexpr JsonColumn kColumns[] = {
        {"id", JsonColumn::IntegerAsText}, {"question_id", JsonColumn::IntegerAsText}, {"buddy_id", JsonColumn::Text},
        {"meeting_id", JsonColumn::IntegerAsText}, {"name", JsonColumn::Text}, {"message", JsonColumn::Text},
        {"flag", JsonColumn::Text}, {"m_isPublished", JsonColumn::Boolean}};
    QJsonArray list = m_database.JsonRows(
        QStringLiteral("SELECT id, question_id, buddy_id, meeting_id, name, message, flag, published FROM questions"
                       " WHERE meeting_id = ? ORDER BY id"),
        {meetingId}, kColumns);
    // Only questions carry the published mark.
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        // toObject returns a copy, so the changed record has to be written back into the list.
        // JsonRows delivered question_id as text, hence the comparison with "0".
        QJsonObject message = entry->toObject();
        if (message.value(QStringLiteral("question_id")).toString() != QLatin1String("0")) {
            message.remove(QStringLiteral("m_isPublished"));
            *entry = message;
        }
    }
    return list;
}

bool QuestionStore::SetFlag(qint64 id, const QString& flag)
{
    // Checked first because an UPDATE that matches no row still succeeds, and the caller would be
    // told that the flag was set.
    if (!IsValidFlag(flag) || !IsQuestion(id))
        return false;
    return m_database.Exec(QStringLiteral("UPDATE questions SET flag = ? WHERE id = ?"), {flag, id});
}

bool QuestionStore::ClearAll(qint64 meetingId)
{
    return m_database.Exec(QStringLiteral("DELETE FROM questions WHERE meeting_id = ?"), {meetingId});
}

bool QuestionStore::ClearById(qint64 id)
{
    // For id 7 this removes row 7 and the rows whose question_id is 7.
    return m_database.Exec(QStringLiteral("DELETE FROM questions WHERE id = ? OR question_id = ?"), {id, id});
}

bool QuestionStore::IsQuestion(qint64 id)
{
    return m_database.Scalar(QStringLiteral("SELECT COUNT(*) FROM questions WHERE id = ? AND question_id = 0"), {id}, 0).toInt() > 0;
}

qint64 QuestionStore::MeetingOf(qint64 id)
{
    return m_database.Scalar(QStringLiteral("SELECT meeting_id FROM questions WHERE id = ?"), {id}, 0).toLongLong();
}
