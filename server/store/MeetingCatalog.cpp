/*
 * Reads and writes the meeting tables through ServerDatabase and turns rows into the JSON objects,
 * numbers and flags its callers pass on. Nothing read is kept here: each lookup runs its statement
 * anew, so two calls in a row may see different data. The stored status decides whether a meeting
 * can be joined, and the plain join check and the property query translate it through the same
 * table. Lookups by serial first resolve the meeting id, which then keys the next query. Ids are
 * positive, so 0 serves as "no such row".
 */
#include "MeetingCatalog.h"

#include "MD5.h"
#include "PasswordHash.h"
#include "ServerDatabase.h"

#include <QDateTime>

namespace {

// Columns of the properties query and the reply key each one fills.
struct PropertyColumn {
    const char* column;
    const char* key;
};

// The order here is the order of the SELECT list: Properties builds the list from this array and
// reads value i back under key i. A new property therefore needs one entry and a column of that
// name in the meetings table. The status is left out because it is not sent as a property;
// Properties appends it to the query itself.
constexpr PropertyColumn kPropertyColumns[] = {
    {"layout_mode", "m_LayoutMode"},
    {"max_open_video", "m_MaxOpenVideoNum"},
    {"max_speaker", "m_MaxSpeakerNum"},
    {"video_codec", "m_VideoCodecType"},
    {"video_size", "m_VideoSize"},
    {"time_begin", "m_TimeBegin"},
    {"time_end", "m_TimeEnd"},
    {"modify_setting", "m_isModifySetting"},
    {"id", "m_meetingid"},
    {"serial", "m_serial"},
    {"useage", "m_useage"},
    {"audio_mode", "m_audiomode"},
    {"link_url", "m_linkurl"},
    {"link_name", "m_linkname"},
    {"schedule_info", "m_scheduleinfo"},
    {"speaker_info", "m_speakerinfo"},
    {"meeting_info", "m_meetinginfo"},
    {"name", "m_MeetingName"},
    {"product_type", "m_ProductType"},
    {"save_chat", "m_SaveChat"},
    {"user_type", "m_MeetingUserType"},
};

// Meeting status as stored, and the join error it answers with (0: joinable).
struct StatusError {
    int status;
    int errorCode;
};

// A status without an entry counts as not found: JoinErrorOfStatus gives 10 for status 1, but 15
// for a status such as 7.
constexpr StatusError kStatusErrors[] = {
    {0, 0},
    {1, MeetingCatalog::kErrorMeetingLocked},
    {2, MeetingCatalog::kErrorMeetingEnded},
};

// Names both the rows of the grid and the cells inside a row, so GridKey(3) is "__index__value__3"
// at either level.
QString GridKey(int n)
{
    return QStringLiteral("__index__value__%1").arg(n);
}

// Invited accounts, as the related-user list reads them.
constexpr JsonColumn kUserColumns[] = {{"userid", JsonColumn::IntegerAsText}, {"nickname", JsonColumn::Text}};

// Columns of a meeting-grid row; the client reads 0, 1, 3, 15 and 16.
constexpr int kGridColumns = 17;

} // namespace

// Counts the row whatever its status, so a locked or ended meeting still exists. A failed query
// falls back to 0 and reads as false.
bool MeetingCatalog::Exists(qint64 meetingId)
{
    return m_database.Scalar(QStringLiteral("SELECT COUNT(*) FROM meetings WHERE id = ?"), {meetingId}, 0).toInt() > 0;
}

int MeetingCatalog::JoinErrorOfStatus(int status)
{
    for (const StatusError& entry : kStatusErrors) {
        if (entry.status == status)
            return entry.errorCode;
    }
    return kErrorMeetingNotFound;
}

int MeetingCatalog::JoinError(qint64 meetingId)
{
    // The fallback is an invalid QVariant rather than 0, because 0 is a real status that means
    // joinable. With 0 as the fallback an unknown meeting would be let in.
    const QVariant status = m_database.Scalar(QStringLiteral("SELECT status FROM meetings WHERE id = ?"), {meetingId}, QVariant());
    return status.isValid() && !status.isNull() ? JoinErrorOfStatus(status.toInt()) : kErrorMeetingNotFound;
}

QJsonObject MeetingCatalog::Properties(qint64 meetingId, int* errorCode)
{
    QString columns;
    for (const PropertyColumn& property : kPropertyColumns)
        columns += QLatin1String(property.column) + QLatin1Char(',');
    // The status comes last, so its index equals the size of the table: 21 properties take the
    // positions 0 to 20 and the status is at 21.
    columns += QLatin1String("status");
    QSqlQuery query(m_database.Db());
    // Only the column names of the constant table are formatted into the statement; the meeting id
    // is bound.
    if (!m_database.Run(query, QStringLiteral("SELECT %1 FROM meetings WHERE id = ?").arg(columns), {meetingId})
        || !query.next()) {
        *errorCode = kErrorMeetingNotFound;
        return {};
    }
    *errorCode = JoinErrorOfStatus(query.value(static_cast<int>(std::size(kPropertyColumns))).toInt());
    // The row of a locked or ended meeting was found, yet its properties are held back and the
    // caller gets the code alone.
    if (*errorCode != 0)
        return {};
    QJsonObject properties;
    for (int i = 0; i < static_cast<int>(std::size(kPropertyColumns)); ++i)
        properties.insert(QLatin1String(kPropertyColumns[i].key), query.value(i).toString());
    return properties;
}

QJsonObject MeetingCatalog::MeetingGrid(qint64 accountId, int pageIndex, int pageItemCount)
{
    QJsonObject rows;
    // A page size of 0 or less becomes 1, and a page holds at most 10000 rows.
    const int count = qBound(1, pageItemCount, 10000);
    // Pages count from 1, and lower values mean the first page. Page 3 with 20 rows gives (3 - 1)
    // * 20 = 40 rows to skip.
    const int offset = (qMax(1, pageIndex) - 1) * count;
    QSqlQuery query(m_database.Db());
    // The join keeps the meetings the account is invited to, while the subquery counts all invited
    // accounts of each one, this account included. Ended meetings (status 2) drop out and locked
    // ones stay. Without the fixed order by id, rows could move between pages from one call to the
    // next.
    if (m_database.Run(query,
            QStringLiteral("SELECT m.id, m.number, m.serial, m.name,"
                           " (SELECT COUNT(*) FROM meeting_accounts x WHERE x.meeting_id = m.id)"
                           " FROM meetings m JOIN meeting_accounts a ON a.meeting_id = m.id"
                           " WHERE a.account_id = ? AND m.status <> 2 ORDER BY m.id LIMIT ? OFFSET ?"),
            {accountId, count, offset})) {
        // Rows are numbered from 0 on every page, without regard to the offset.
        int n = 0;
        while (query.next()) {
            QJsonObject row;
            // Fills the 17 cells with empty text first, so that cells 4 to 14, which get no value
            // below, are still present. The later inserts replace the cell under the same key.
            for (int column = 0; column < kGridColumns; ++column)
                row.insert(GridKey(column), QString());
            row.insert(GridKey(0), query.value(0).toLongLong());
            row.insert(GridKey(1), query.value(1).toLongLong());
            row.insert(GridKey(2), QString::number(query.value(2).toLongLong()));
            row.insert(GridKey(3), query.value(3).toString());
            row.insert(GridKey(15), query.value(4).toInt());
            row.insert(GridKey(16), 0);
            rows.insert(GridKey(n++), row);
        }
    }
    // A failed query and a page past the end look the same to the caller: "rows" is there but
    // empty.
    return QJsonObject{{QStringLiteral("rows"), rows}};
}

QString MeetingCatalog::ChairHash(qint64 meetingId)
{
    return m_database.Scalar(QStringLiteral("SELECT chair_hash FROM meetings WHERE id = ?"), {meetingId}).toString();
}

// When no meeting has the serial, `users` is left untouched. The schema makes serials unique, so
// at most one meeting matches.
bool MeetingCatalog::RelatedUsersBySerial(qint64 serial, QJsonArray* users)
{
    const qint64 meetingId = m_database.Scalar(QStringLiteral("SELECT id FROM meetings WHERE serial = ?"), {serial}, 0).toLongLong();
    if (meetingId == 0)
        return false;
    *users = RelatedUsers(meetingId);
    return true;
}

// The inner join drops an invitation whose account row does not exist. Values pair with
// kUserColumns by position, which is how a.id is sent as "userid".
QJsonArray MeetingCatalog::RelatedUsers(qint64 meetingId)
{
    return m_database.JsonRows(
        QStringLiteral("SELECT a.id, a.nickname FROM meeting_accounts m JOIN accounts a ON a.id = m.account_id"
                       " WHERE m.meeting_id = ? ORDER BY a.id"),
        {meetingId}, kUserColumns);
}

// On failure `meetingId` has already been set to 0, while `name` keeps what it held.
bool MeetingCatalog::MeetingBySerial(qint64 serial, qint64* meetingId, QString* name)
{
    *meetingId = m_database.Scalar(QStringLiteral("SELECT id FROM meetings WHERE serial = ?"), {serial}, 0).toLongLong();
    if (*meetingId == 0)
        return false;
    *name = m_database.Scalar(QStringLiteral("SELECT name FROM meetings WHERE id = ?"), {*meetingId}, QString()).toString();
    return true;
}

QJsonArray MeetingCatalog::SlaveServers()
{
    static constexpr JsonColumn kColumns[] = {
        {"desc", JsonColumn::Text}, {"ip", JsonColumn::Text}, {"port", JsonColumn::IntegerAsText}};
    return m_database.JsonRows(QStringLiteral("SELECT desc, ip, port FROM slave_servers ORDER BY id"), {}, kColumns);
}

QJsonArray MeetingCatalog::AppNames()
{
    static constexpr JsonColumn kColumns[] = {{"appname", JsonColumn::Text}};
    return m_database.JsonRows(QStringLiteral("SELECT appname FROM apps ORDER BY id"), {}, kColumns);
}

qint64 MeetingCatalog::MeetingOfRecord(qint64 recordId)
{
    return m_database.Scalar(QStringLiteral("SELECT meeting_id FROM records WHERE id = ?"), {recordId}, 0).toLongLong();
}

bool MeetingCatalog::IsInvited(qint64 meetingId, qint64 accountId)
{
    // An account id of 0 or less is answered without a query.
    return accountId > 0
        && m_database.Scalar(QStringLiteral("SELECT COUNT(*) FROM meeting_accounts WHERE meeting_id = ? AND account_id = ?"),
               {meetingId, accountId}, 0).toInt() > 0;
}

// Positions count from 0. A text of 21 characters or fewer is replaced as a whole, not padded:
// with the default, position 11 is on, 12 and 13 are off, and 14 is on again. A position outside
// the text is off.
bool MeetingCatalog::FeatureOn(qint64 meetingId, int position)
{
    // The client's own default and the length below which it takes it.
    static constexpr char kDefaultFeatures[] = "1111111111110011110000";
    static constexpr int kFullLength = 22;
    QString features = m_database.Scalar(QStringLiteral("SELECT useage FROM meetings WHERE id = ?"), {meetingId}).toString();
    if (features.size() < kFullLength)
        features = QLatin1String(kDefaultFeatures);
    return position >= 0 && position < features.size() && features.at(position) == u'1';
}

QJsonArray MeetingCatalog::Records(qint64 meetingId)
{
    // The recorded-meeting page reads the id and the length in milliseconds as text.
    static constexpr JsonColumn kColumns[] = {
        {"id", JsonColumn::IntegerAsText}, {"name", JsonColumn::Text}, {"duration", JsonColumn::IntegerAsText}};
    // The stored duration_ms goes out as "duration", since the keys come from kColumns and not
    // from the statement.
    return m_database.JsonRows(
        QStringLiteral("SELECT id, name, duration_ms FROM records WHERE meeting_id = ? ORDER BY id"), {meetingId}, kColumns);
}

bool MeetingCatalog::AddTimeDate(qint64 meetingId, int timeType)
{
    // Insert gives the new row's id, or -1 on failure, so a value above 0 means the row was
    // stored. The time is in seconds since the epoch.
    return m_database.Insert(QStringLiteral("INSERT INTO time_dates (meeting_id, timetype, at) VALUES (?, ?, ?)"),
               {meetingId, timeType, QDateTime::currentSecsSinceEpoch()})
        > 0;
}

bool MeetingCatalog::AddLoginInfo(qint64 meetingId, qint64 meetUserId, const QString& location)
{
    // A login outside any meeting (id 0) is stored with a NULL meeting, which login_info allows in
    // that column.
    return m_database.Insert(QStringLiteral("INSERT INTO login_info (meeting_id, meet_buddy_id, location, at) VALUES (?, ?, ?, ?)"),
               {meetingId == 0 ? QVariant() : QVariant(meetingId), meetUserId, location, QDateTime::currentSecsSinceEpoch()})
        > 0;
}

int MeetingCatalog::ProductType(qint64 meetingId)
{
    return m_database.Scalar(QStringLiteral("SELECT product_type FROM meetings WHERE id = ?"), {meetingId}, 0).toInt();
}

QString MeetingCatalog::Setting(const QString& key, const QString& fallback)
{
    return m_database.Scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key}, fallback).toString();
}

bool MeetingCatalog::SetSetting(const QString& key, const QString& value)
{
    // The key is the table's primary key, so an existing setting is overwritten instead of causing
    // a conflict.
    return m_database.Exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"), {key, value});
}

qint64 MeetingCatalog::AddMeeting(qint64 meetingId, qint64 number, const QString& name, qint64 serial,
    const QString& chairPassword, const QString& useage)
{
    // Kept as PBKDF2 of the digest the client sends, never as the password.
    const QString chairHash = PasswordHash::Make(QByteArray::fromStdString(MD5HexDigest(chairPassword.toStdString())));
    // Columns not named here take their schema defaults, among them status 0, so a new meeting can
    // be joined at once. A duplicate id or serial violates the schema and gives -1.
    return m_database.Insert(
        QStringLiteral("INSERT INTO meetings (id, number, name, serial, chair_hash, useage) VALUES (?, ?, ?, ?, ?, ?)"),
        {meetingId, number, name, serial, chairHash, useage});
}

// Inviting an account twice keeps the first row and still returns true.
bool MeetingCatalog::Invite(qint64 meetingId, qint64 accountId)
{
    return m_database.Exec(QStringLiteral("INSERT OR IGNORE INTO meeting_accounts (meeting_id, account_id) VALUES (?, ?)"),
        {meetingId, accountId});
}
