#include "QuestionStore.h"

#include "ServerDatabase.h"

namespace {

QString Text(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

} // namespace

bool QuestionStore::IsValidFlag(const QString& flag)
{
    return flag.size() == 2 && (flag[0] == u'1' || flag[0] == u'2') && (flag[1] == u'1' || flag[1] == u'2');
}

QJsonObject QuestionStore::Save(qint64 meetingId, const QJsonObject& message)
{
    const qint64 questionId = Text(message.value(QStringLiteral("question_id"))).toLongLong();
    QString flag = message.value(QStringLiteral("flag")).toString();
    if (!IsValidFlag(flag))
        flag = QStringLiteral("22");
    const QString buddy = Text(message.value(QStringLiteral("buddy_id")));
    const QString name = message.value(QStringLiteral("name")).toString();
    const QString text = message.value(QStringLiteral("message")).toString();
    const qint64 id = m_database.Insert(
        QStringLiteral("INSERT INTO questions (meeting_id, question_id, buddy_id, name, message, flag) VALUES (?, ?, ?, ?, ?, ?)"),
        {meetingId, questionId, buddy.isEmpty() ? QStringLiteral("0") : buddy, name, text, flag});
    if (id <= 0)
        return {};
    QJsonObject stored = message;
    stored.insert(QStringLiteral("id"), id);
    stored.insert(QStringLiteral("question_id"), questionId);
    stored.insert(QStringLiteral("flag"), flag);
    return stored;
}

QJsonArray QuestionStore::List(qint64 meetingId)
{
    QJsonArray list;
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query,
            QStringLiteral("SELECT id, question_id, buddy_id, name, message, flag, published FROM questions"
                           " WHERE meeting_id = ? ORDER BY id"),
            {meetingId}))
        return list;
    while (query.next()) {
        QJsonObject message{
            {QStringLiteral("id"), QString::number(query.value(0).toLongLong())},
            {QStringLiteral("question_id"), QString::number(query.value(1).toLongLong())},
            {QStringLiteral("buddy_id"), query.value(2).toString()},
            {QStringLiteral("meeting_id"), QString::number(meetingId)},
            {QStringLiteral("name"), query.value(3).toString()},
            {QStringLiteral("message"), query.value(4).toString()},
            {QStringLiteral("flag"), query.value(5).toString()},
        };
        if (query.value(1).toLongLong() == 0)
            message.insert(QStringLiteral("m_isPublished"), query.value(6).toInt() != 0);
        list.append(message);
    }
    return list;
}

bool QuestionStore::SetFlag(qint64 id, const QString& flag)
{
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
    return m_database.Exec(QStringLiteral("DELETE FROM questions WHERE id = ? OR question_id = ?"), {id, id});
}

bool QuestionStore::IsQuestion(qint64 id)
{
    return m_database.Scalar(QStringLiteral("SELECT COUNT(*) FROM questions WHERE id = ? AND question_id = 0"), {id}, 0).toInt() > 0;
}
