/*
 * Keeps votes in SQL tables and converts them to and from the JSON of the editor and of the
 * ballot. Add and Update write the vote row and, through StoreQuestions, its question and option
 * rows in one transaction, so a refused question list leaves no half-written vote. The status
 * steers the rest: Update needs a created vote, ChangeStatus moves it to running or ended, and
 * Commit takes ballots while it runs or shortly after. Commit has ReadBallot check the whole
 * ballot before it touches the answers stored earlier.
 */
#include "VoteStore.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

#include "JsonField.h"
#include "VoteLetters.h"
#include "ServerDatabase.h"

namespace {

constexpr int kThemeSingleChoice = 0;
constexpr int kThemeMultipleChoice = 1;
constexpr int kThemeOpenAnswer = 2;
// Longest time limit the editor offers, in minutes.
constexpr int kMaxExpireMinutes = 60;

// The editor sends VoteArray as a map keyed "001", "002", ...; an array is taken as well.
QJsonArray Ordered(const QJsonValue& value)
{
    if (value.isArray())
        return value.toArray();
    QJsonArray ordered;
    // A value that is neither an array nor an object becomes an empty map and so an empty list,
    // which StoreQuestions refuses.
    const QJsonObject map = value.toObject();
    // The order is that of text, which equals the numeric one only because the keys are padded
    // with zeros: "002" comes before "010", but "2" would come after "10".
    for (auto it = map.begin(); it != map.end(); ++it) // QJsonObject keeps keys sorted
        ordered.append(it.value());
    return ordered;
}

} // namespace

QJsonArray VoteStore::Grid(qint64 meetingId)
{
    // Entry i names column i of the SELECT below, so the two lists must change together.
    static constexpr JsonColumn kColumns[] = {
        {"voteid", JsonColumn::IntegerAsText}, {"title", JsonColumn::Text}, {"status", JsonColumn::Integer},
        {"type", JsonColumn::Integer}, {"ismustanswer", JsonColumn::Integer}, {"expiretime", JsonColumn::IntegerAsText},
        {"isresultshow", JsonColumn::IntegerAsText}};
    return m_database.JsonRows(
        QStringLiteral("SELECT id, title, status, type, must_answer, expire_time, result_show FROM votes"
                       " WHERE meeting_id = ? ORDER BY id"),
        {meetingId}, kColumns);
}

// The order by position is what ties an option to its letter. A question without option rows, such
// as an open one, gives an empty list.
QStringList VoteStore::OptionsOf(qint64 questionId)
{
    QStringList options;
    QSqlQuery query(m_database.Db());
    if (m_database.Run(query, QStringLiteral("SELECT text FROM vote_options WHERE question_id = ? ORDER BY position"), {questionId})) {
        while (query.next())
            options.append(query.value(0).toString());
    }
    return options;
}

// Call it inside a transaction: on false, rows inserted before the failure are still there and the
// caller has to roll them back.
bool VoteStore::StoreQuestions(qint64 voteId, const QJsonValue& voteArray)
{
    const QJsonArray questions = Ordered(voteArray);
    // Counts stored questions, not entries: a question, a null and another question get positions
    // 0 and 1, without a gap.
    int position = 0;
    for (const QJsonValue& entry : questions) {
        // A null entry (an editor that stored an empty line as a question) is no question.
        if (!entry.isObject())
            continue;
        const QJsonObject question = entry.toObject();
        const QJsonArray items = question.value(QStringLiteral("Item")).toArray();
        // The kind is not read from the record but follows from the options: none makes an open
        // question, one or more a single choice.
        const int themeType = items.isEmpty() ? kThemeOpenAnswer : kThemeSingleChoice;
        const qint64 questionId = m_database.Insert(
            QStringLiteral("INSERT INTO vote_questions (vote_id, position, content, theme_type) VALUES (?, ?, ?, ?)"),
            {voteId, position++, question.value(QStringLiteral("Content")).toString(), themeType});
        if (questionId <= 0)
            return false;
        int itemPosition = 0;
        // An item that is not a string is stored as empty text and still takes its position, so
        // the letters of the items after it do not shift.
        for (const QJsonValue& item : items) {
            if (m_database.Insert(QStringLiteral("INSERT INTO vote_options (question_id, position, text) VALUES (?, ?, ?)"),
                    {questionId, itemPosition++, item.toString()})
                <= 0)
                return false;
        }
    }
    // A vote needs at least one question: a list holding only null entries leaves position at 0,
    // and the caller then rolls the vote back.
    return position > 0;
}

qint64 VoteStore::Add(qint64 meetingId, const QJsonObject& voteInfo)
{
    const QString title = voteInfo.value(QStringLiteral("Title")).toString().trimmed();
    if (title.isEmpty())
        return 0;
    // Limits the time to 0 through 60 minutes: 90 is stored as 60, and -5 as 0.
    const int expire = qBound<qint64>(0LL, JsonField::Number(voteInfo.value(QStringLiteral("expiretime"))), qint64(kMaxExpireMinutes));
    QSqlDatabase& db = m_database.Db();
    db.transaction();
    // Sets no status, so the column's default applies; Update can change the new vote only if that
    // is kStatusCreated. Type and IsMustAnswer are reduced to 0 or 1, while ResultShow is stored
    // as the number it is.
    const qint64 voteId = m_database.Insert(
        QStringLiteral("INSERT INTO votes (meeting_id, title, type, must_answer, expire_time, result_show) VALUES (?, ?, ?, ?, ?, ?)"),
        {meetingId, title, JsonField::Number(voteInfo.value(QStringLiteral("Type"))) != 0 ? 1 : 0,
            JsonField::Number(voteInfo.value(QStringLiteral("IsMustAnswer"))) != 0 ? 1 : 0, expire,
            JsonField::Number(voteInfo.value(QStringLiteral("ResultShow")))});
    if (voteId <= 0 || !StoreQuestions(voteId, voteInfo.value(QStringLiteral("VoteArray")))) {
        db.rollback();
        return 0;
    }
    db.commit();
    return voteId;
}

bool VoteStore::Update(qint64 voteId, const QJsonObject& voteInfo)
{
    const QString title = voteInfo.value(QStringLiteral("Title")).toString().trimmed();
    // The fallback 0 is none of the three statuses, so an unknown vote is refused by the same test
    // as one already started.
    const int status = m_database.Scalar(QStringLiteral("SELECT status FROM votes WHERE id = ?"), {voteId}, 0).toInt();
    if (title.isEmpty() || status != kStatusCreated)
        return false;
    const int expire = qBound<qint64>(0LL, JsonField::Number(voteInfo.value(QStringLiteral("expiretime"))), qint64(kMaxExpireMinutes));
    QSqlDatabase& db = m_database.Db();
    db.transaction();
    // The options go before the questions because they are found through the question rows. The
    // questions are written again and may get new ids; no answers are tied to the old ones, since
    // Commit takes no ballot for a created vote and ChangeStatus never sets that status again.
    const bool ok = m_database.Exec(QStringLiteral("UPDATE votes SET title = ?, type = ?, must_answer = ?, expire_time = ?, result_show = ? WHERE id = ?"),
                        {title, JsonField::Number(voteInfo.value(QStringLiteral("Type"))) != 0 ? 1 : 0,
                            JsonField::Number(voteInfo.value(QStringLiteral("IsMustAnswer"))) != 0 ? 1 : 0, expire,
                            JsonField::Number(voteInfo.value(QStringLiteral("ResultShow"))), voteId})
        && m_database.Exec(QStringLiteral("DELETE FROM vote_options WHERE question_id IN (SELECT id FROM vote_questions WHERE vote_id = ?)"), {voteId})
        && m_database.Exec(QStringLiteral("DELETE FROM vote_questions WHERE vote_id = ?"), {voteId})
        && StoreQuestions(voteId, voteInfo.value(QStringLiteral("VoteArray")));
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

QJsonObject VoteStore::Get(qint64 voteId)
{
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query, QStringLiteral("SELECT title, type, must_answer, expire_time FROM votes WHERE id = ?"), {voteId})
        || !query.next())
        return {};
    QJsonObject vote{
        {QStringLiteral("voteid"), QString::number(voteId)},
        {QStringLiteral("Title"), query.value(0).toString()},
        {QStringLiteral("Type"), query.value(1).toInt()},
        {QStringLiteral("IsMustAnswer"), query.value(2).toInt()},
        {QStringLiteral("expiretime"), query.value(3).toInt()},
    };
    QJsonArray questions;
    // OptionsOf runs a query for each question while this one is still being stepped through; each
    // has its own QSqlQuery, so neither disturbs the other. An open question is sent with an empty
    // Item, which StoreQuestions turns into an open question again.
    QSqlQuery themes(m_database.Db());
    if (m_database.Run(themes, QStringLiteral("SELECT id, content FROM vote_questions WHERE vote_id = ? ORDER BY position"), {voteId})) {
        while (themes.next()) {
            questions.append(QJsonObject{{QStringLiteral("Content"), themes.value(1).toString()},
                {QStringLiteral("Item"), QJsonArray::fromStringList(OptionsOf(themes.value(0).toLongLong()))}});
        }
    }
    vote.insert(QStringLiteral("VoteArray"), questions);
    return vote;
}

bool VoteStore::Delete(qint64 voteId)
{
    // The options are found through their questions, so the questions must still exist when the
    // options are deleted. The vote row goes last, after the rows that refer to it.
    return m_database.Exec(QStringLiteral("DELETE FROM vote_answers WHERE vote_id = ?"), {voteId})
        && m_database.Exec(QStringLiteral("DELETE FROM vote_options WHERE question_id IN (SELECT id FROM vote_questions WHERE vote_id = ?)"), {voteId})
        && m_database.Exec(QStringLiteral("DELETE FROM vote_questions WHERE vote_id = ?"), {voteId})
        && m_database.Exec(QStringLiteral("DELETE FROM votes WHERE id = ?"), {voteId});
}

qint64 VoteStore::MeetingOf(qint64 voteId)
{
    return m_database.Scalar(QStringLiteral("SELECT meeting_id FROM votes WHERE id = ?"), {voteId}, 0).toLongLong();
}

bool VoteStore::ChangeStatus(qint64 voteId, int status)
{
    // A vote cannot be set back to created, which keeps Update closed once it has started.
    if (status != kStatusRunning && status != kStatusEnded)
        return false;
    // The right-hand sides of an UPDATE see the row as it was, so the CASE tests the old status: a
    // vote ended at 1000 and stopped again at 1050 keeps 1000, while a running one takes the
    // current time.
    if (status == kStatusEnded) {
        // The first end counts: a second stop does not reopen the grace.
        return m_database.Exec(QStringLiteral("UPDATE votes SET status = ?, ended_at = CASE WHEN status = ? THEN ended_at ELSE ? END"
                                              " WHERE id = ?"),
            {status, kStatusEnded, QDateTime::currentSecsSinceEpoch(), voteId});
    }
    // Leaves ended_at as it is: Commit uses it only for an ended vote, and the next end overwrites
    // it because the old status is then running.
    return m_database.Exec(QStringLiteral("UPDATE votes SET status = ? WHERE id = ?"), {status, voteId});
}

QJsonObject VoteStore::BallotInfo(qint64 voteId, const QString& beginVoteTime)
{
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query, QStringLiteral("SELECT title, must_answer, expire_time FROM votes WHERE id = ?"), {voteId})
        || !query.next())
        return {};
    QJsonArray themes;
    QSqlQuery questions(m_database.Db());
    if (m_database.Run(questions, QStringLiteral("SELECT id, content, theme_type FROM vote_questions WHERE vote_id = ? ORDER BY position"), {voteId})) {
        while (questions.next()) {
            const QStringList items = OptionsOf(questions.value(0).toLongLong());
            // m_ThemeID is the question's row id, by which ReadBallot matches the answers sent
            // back. The options must stay in their stored order, since a ballot names them by
            // letter: the first is "A".
            themes.append(QJsonObject{
                {QStringLiteral("m_ThemeID"), questions.value(0).toInt()},
                {QStringLiteral("m_ThemeName"), questions.value(1).toString()},
                {QStringLiteral("m_ThemeType"), questions.value(2).toInt()},
                {QStringLiteral("m_ThemeSolution"), items.join(QStringLiteral("|~~|"))},
            });
        }
    }
    // m_BallotType carries must_answer, not the vote's type column.
    return QJsonObject{
        {QStringLiteral("m_BallotThemeList"), themes},
        {QStringLiteral("m_BallotName"), query.value(0).toString()},
        {QStringLiteral("m_BallotType"), QString::number(query.value(1).toInt())},
        {QStringLiteral("m_BallotID"), QString::number(voteId)},
        {QStringLiteral("m_ElapseTime"), QString::number(query.value(2).toInt())},
        {QStringLiteral("beginvotetime"), beginVoteTime},
    };
}

bool VoteStore::ReadBallot(qint64 voteId, const QJsonArray& answers, QList<StoredAnswer>* ballot)
{
    // The vote's questions with their kind and number of options.
    struct Theme {
        int type = 0;
        qsizetype options = 0;
        bool answered = false;
    };
    // One query loads every question with its option count, so each answer below is checked by a
    // hash lookup alone.
    QHash<qint64, Theme> themes;
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query, QStringLiteral("SELECT q.id, q.theme_type, (SELECT COUNT(*) FROM vote_options o WHERE o.question_id = q.id)"
                                              " FROM vote_questions q WHERE q.vote_id = ?"), {voteId}))
        return false;
    while (query.next())
        themes.insert(query.value(0).toLongLong(), Theme{query.value(1).toInt(), query.value(2).toLongLong(), false});

    for (const QJsonValue& entry : answers) {
        if (!entry.isObject())
            return false;
        const QJsonObject answer = entry.toObject();
        const qint64 themeId = JsonField::Id(answer.value(QStringLiteral("m_ThemeID")));
        const auto theme = themes.find(themeId);
        // Refuses a question of another vote as well as a second answer to the same one. Questions
        // the ballot leaves out are accepted.
        if (theme == themes.end() || theme->answered)
            return false;
        theme->answered = true;
        StoredAnswer stored;
        stored.themeId = themeId;
        if (theme->type == kThemeOpenAnswer) {
            // The cut counts UTF-16 units, as QString does; a longer text is shortened, not
            // refused.
            stored.openAnswer = answer.value(QStringLiteral("m_OpenAnswer")).toString().left(kMaxOpenAnswerChars);
        } else {
            stored.selectAnswer = answer.value(QStringLiteral("m_SelectAnswer")).toString();
            // With three options, "B" or no letter passes, "D" fails, and "AC" passes only for a
            // multiple choice.
            if (!VoteLetters::Valid(stored.selectAnswer, theme->options, theme->type == kThemeMultipleChoice))
                return false;
        }
        // Answers before a bad one are already in the list when false is returned, so the list is
        // usable only on true.
        ballot->append(stored);
    }
    return true;
}

VoteStore::CommitResult VoteStore::Commit(qint64 voteId, qint64 meetUserId, const QString& nickname, const QJsonArray& answers,
    int graceSeconds)
{
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query, QStringLiteral("SELECT status, ended_at FROM votes WHERE id = ?"), {voteId}) || !query.next())
        return CommitResult::NotRunning;
    const int status = query.value(0).toInt();
    // An end time that was never set reads as 0, and the test for endedAt > 0 below then rules out
    // a late ballot.
    const qint64 endedAt = query.value(1).toLongLong();
    const bool hasBallot = m_database.Scalar(QStringLiteral("SELECT COUNT(*) FROM vote_answers WHERE vote_id = ? AND meet_buddy_id = ?"),
                               {voteId, meetUserId}, 0).toInt() > 0;
    // While it runs; once ended, only the first ballot of one who had none,
    // and only in the moments the end takes to reach the wizards.
    const bool lateFirst = status == kStatusEnded && !hasBallot && endedAt > 0
        && QDateTime::currentSecsSinceEpoch() - endedAt <= graceSeconds;
    // With a grace of 5 seconds and an end at 1000, a first ballot is taken up to 1005 and refused
    // from 1006; a participant who already has stored answers is refused at once.
    if (status != kStatusRunning && !lateFirst)
        return CommitResult::NotRunning;
    QList<StoredAnswer> ballot;
    // Checked before the transaction starts, so a malformed ballot leaves the participant's
    // earlier answers in place.
    if (!ReadBallot(voteId, answers, &ballot))
        return CommitResult::Malformed;
    // One set of answers per participant: a later commit replaces the earlier one.
    QSqlDatabase& db = m_database.Db();
    db.transaction();
    // Deletes the old answers to all questions, not just those answered again, so the new ballot
    // never mixes with the earlier one.
    bool ok = m_database.Exec(QStringLiteral("DELETE FROM vote_answers WHERE vote_id = ? AND meet_buddy_id = ?"), {voteId, meetUserId});
    for (const StoredAnswer& answer : ballot) {
        // After the first failure ok stays false and the remaining inserts are skipped.
        ok = ok
            && m_database.Insert(QStringLiteral("INSERT INTO vote_answers (vote_id, meet_buddy_id, nickname, theme_id, select_answer, open_answer)"
                                                " VALUES (?, ?, ?, ?, ?, ?)"),
                   {voteId, meetUserId, nickname, answer.themeId, answer.selectAnswer, answer.openAnswer})
                > 0;
    }
    // A failed commit can leave the SQLite transaction open, so it is rolled back too; this also
    // brings back the answers deleted above.
    if (!ok || !db.commit()) {
        db.rollback();
        return CommitResult::Failed;
    }
    return CommitResult::Stored;
}
