#include "ServerDatabase.h"

#include <QAtomicInt>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSqlError>

#include <iterator>

namespace {

// Shared by all instances, because Qt finds connections by name across the process and adding a
// name again replaces the connection that had it. Only distinct numbers matter, so relaxed
// ordering is enough.
QAtomicInt g_connectionCounter;

// Schema steps; step i moves the file from user_version i to i + 1.
constexpr const char* kSchemaV1[] = {
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE accounts (id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE,"
    " password_hash TEXT NOT NULL, nickname TEXT NOT NULL, realname TEXT NOT NULL,"
    " deptid INTEGER NOT NULL DEFAULT 0, manageroleid INTEGER NOT NULL DEFAULT 0,"
    " parentdept INTEGER NOT NULL DEFAULT 0, companyid TEXT NOT NULL DEFAULT 'www')",
    "CREATE TABLE im_contacts (account_id INTEGER NOT NULL, contact_id INTEGER NOT NULL,"
    " PRIMARY KEY (account_id, contact_id))",
    "CREATE TABLE meetings (id INTEGER PRIMARY KEY, number INTEGER NOT NULL, name TEXT NOT NULL,"
    " serial INTEGER NOT NULL UNIQUE, chair_hash TEXT NOT NULL, status INTEGER NOT NULL DEFAULT 0,"
    " layout_mode INTEGER NOT NULL DEFAULT 0, max_open_video INTEGER NOT NULL DEFAULT 6,"
    " max_speaker INTEGER NOT NULL DEFAULT 2, video_codec INTEGER NOT NULL DEFAULT 0,"
    " video_size INTEGER NOT NULL DEFAULT 1, time_begin INTEGER NOT NULL DEFAULT 0,"
    " time_end INTEGER NOT NULL DEFAULT 0, modify_setting INTEGER NOT NULL DEFAULT 1,"
    " useage TEXT NOT NULL, audio_mode INTEGER NOT NULL DEFAULT 0, link_url TEXT NOT NULL DEFAULT '',"
    " link_name TEXT NOT NULL DEFAULT '', schedule_info TEXT NOT NULL DEFAULT '',"
    " speaker_info TEXT NOT NULL DEFAULT '', meeting_info TEXT NOT NULL DEFAULT '',"
    " product_type INTEGER NOT NULL DEFAULT 0, save_chat INTEGER NOT NULL DEFAULT 0,"
    " user_type TEXT NOT NULL DEFAULT '0')",
    "CREATE TABLE meeting_accounts (meeting_id INTEGER NOT NULL, account_id INTEGER NOT NULL,"
    " PRIMARY KEY (meeting_id, account_id))",
    "CREATE TABLE slave_servers (id INTEGER PRIMARY KEY, desc TEXT NOT NULL, ip TEXT NOT NULL, port INTEGER NOT NULL)",
    "CREATE TABLE apps (id INTEGER PRIMARY KEY, appname TEXT NOT NULL)",
    "CREATE TABLE questions (id INTEGER PRIMARY KEY, meeting_id INTEGER NOT NULL,"
    " question_id INTEGER NOT NULL, buddy_id TEXT NOT NULL, name TEXT NOT NULL, message TEXT NOT NULL,"
    " flag TEXT NOT NULL, published INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE votes (id INTEGER PRIMARY KEY, meeting_id INTEGER NOT NULL, title TEXT NOT NULL,"
    " type INTEGER NOT NULL, must_answer INTEGER NOT NULL, expire_time INTEGER NOT NULL,"
    " result_show INTEGER NOT NULL, status INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE vote_questions (id INTEGER PRIMARY KEY, vote_id INTEGER NOT NULL,"
    " position INTEGER NOT NULL, content TEXT NOT NULL, theme_type INTEGER NOT NULL)",
    "CREATE TABLE vote_options (id INTEGER PRIMARY KEY, question_id INTEGER NOT NULL,"
    " position INTEGER NOT NULL, text TEXT NOT NULL)",
    "CREATE TABLE vote_answers (id INTEGER PRIMARY KEY, vote_id INTEGER NOT NULL,"
    " meet_buddy_id INTEGER NOT NULL, nickname TEXT NOT NULL, theme_id INTEGER NOT NULL,"
    " select_answer TEXT NOT NULL, open_answer TEXT NOT NULL)",
    "CREATE TABLE documents (id INTEGER PRIMARY KEY, meeting_id INTEGER NOT NULL, doc_name TEXT NOT NULL,"
    " doc_type INTEGER NOT NULL, file_type TEXT NOT NULL, page_count INTEGER NOT NULL,"
    " new_file_name TEXT NOT NULL, sender TEXT NOT NULL, complete INTEGER NOT NULL)",
    "CREATE TABLE files (id INTEGER PRIMARY KEY, meeting_id INTEGER NOT NULL, kind INTEGER NOT NULL,"
    " file_name TEXT NOT NULL, url TEXT NOT NULL, file_size INTEGER NOT NULL, file_type TEXT NOT NULL,"
    " sender TEXT NOT NULL, all_users INTEGER NOT NULL)",
    "CREATE TABLE records (id INTEGER PRIMARY KEY, meeting_id INTEGER NOT NULL, name TEXT NOT NULL,"
    " duration_ms INTEGER NOT NULL)",
    "CREATE TABLE login_info (id INTEGER PRIMARY KEY, meeting_id INTEGER, meet_buddy_id INTEGER NOT NULL,"
    " location TEXT NOT NULL, at INTEGER NOT NULL)",
    "CREATE TABLE time_dates (id INTEGER PRIMARY KEY, meeting_id INTEGER NOT NULL,"
    " timetype INTEGER NOT NULL, at INTEGER NOT NULL)",
};

// A vote's end, so that the ballots the wizards commit as the end reaches them still count.
constexpr const char* kSchemaV2[] = {
    "ALTER TABLE votes ADD COLUMN ended_at INTEGER NOT NULL DEFAULT 0",
};

// Shared files know who stored them (a digest of the uploading web session,
// and its account), stay as withdrawn rows so that their owner can still
// take them off everybody's list, and their ids are never given out again.
// The table is made anew for AUTOINCREMENT; sqlite_sequence starts at the
// highest id kept.
constexpr const char* kSchemaV3[] = {
    "CREATE TABLE files_owned (id INTEGER PRIMARY KEY AUTOINCREMENT, meeting_id INTEGER NOT NULL, kind INTEGER NOT NULL,"
    " file_name TEXT NOT NULL, url TEXT NOT NULL, file_size INTEGER NOT NULL, file_type TEXT NOT NULL,"
    " sender TEXT NOT NULL, all_users INTEGER NOT NULL, owner_session TEXT NOT NULL DEFAULT '',"
    " owner_account INTEGER NOT NULL DEFAULT 0, withdrawn INTEGER NOT NULL DEFAULT 0)",
    "INSERT INTO files_owned (id, meeting_id, kind, file_name, url, file_size, file_type, sender, all_users)"
    " SELECT id, meeting_id, kind, file_name, url, file_size, file_type, sender, all_users FROM files",
    "DROP TABLE files",
    "ALTER TABLE files_owned RENAME TO files",
};

// The arrays differ in length and decay to pointers here, so the count travels with them.
struct SchemaStep {
    const char* const* statements;
    size_t count;
};
// The index is the version a step starts from. A file at version 2 runs only the last entry, so a
// change to an earlier step would never reach it; new changes belong in a step appended at the
// end.
constexpr SchemaStep kSchemaSteps[] = {
    {kSchemaV1, std::size(kSchemaV1)},
    {kSchemaV2, std::size(kSchemaV2)},
    {kSchemaV3, std::size(kSchemaV3)},
};
// Migrate loops up to kSchemaVersion and indexes this table, so a version raised without its step
// would read past the end. The build stops on a mismatch either way.
static_assert(std::size(kSchemaSteps) == ServerDatabase::kSchemaVersion);

} // namespace

// Only reserves the connection name; there is no connection until Open.
ServerDatabase::ServerDatabase()
    : m_connectionName(QStringLiteral("meetingd-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

ServerDatabase::~ServerDatabase()
{
    Close();
}

bool ServerDatabase::Open(const QString& path, QString* error)
{
    // Lets one object be opened again, since the connection name has to be free before addDatabase
    // takes it anew.
    Close();
    const QFileInfo info(path);
    // SQLite creates a missing file but not a missing folder. mkpath also succeeds when the folder
    // is already there.
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        *error = m_db.lastError().text();
        return false;
    }
    // The media application opens the same file from its own connection.
    Exec(QStringLiteral("PRAGMA busy_timeout = 5000"), {});
    // This setting belongs to the connection, not to the file, and SQLite ignores it inside a
    // transaction. It therefore has to be made at each Open, before Migrate begins one.
    Exec(QStringLiteral("PRAGMA foreign_keys = ON"), {});
    // As the media application's connection: in the write-ahead log a commit
    // is not waited for on disk (the log is synced at its checkpoints), so a
    // stored upload or a login does not stop the event loop for a disk
    // flush; a crash of the machine may lose the last commits, never the file.
    // The checkpoints and the log's flushes run beside the loop (WalCheckpointer).
    Exec(QStringLiteral("PRAGMA journal_mode = WAL"), {});
    Exec(QStringLiteral("PRAGMA synchronous = NORMAL"), {});
    // With 0 a commit never starts a checkpoint on its own, so the log keeps growing until
    // something else runs one.
    Exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"), {});
    if (!Migrate(error))
        return false;
    // Reached only after the schema is current, so a failed Open leaves no checkpointer behind.
    m_checkpointer = WalCheckpointer::For(m_db);
    return true;
}

void ServerDatabase::Close()
{
    // False before the first Open and after an earlier Close, so repeated calls skip this block.
    if (m_db.isValid()) {
        m_db.close();
        // The member must let go of the connection before removeDatabase. Qt warns about a
        // connection that is still in use while a QSqlDatabase refers to it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    // After the connection, which tells it of its commits.
    m_checkpointer.reset();
}

// Runs the outstanding steps and the version change in one transaction. SQLite rolls back table
// changes as well, so a failing statement leaves the file at its old version with its old tables.
bool ServerDatabase::Migrate(QString* error)
{
    // SQLite reports user_version 0 for a file that never had it set, which is how a new database
    // is recognised.
    const int version = Scalar(QStringLiteral("PRAGMA user_version"), {}, 0).toInt();
    // A newer schema is refused instead of being used with statements written for an older one.
    if (version > kSchemaVersion) {
        *error = QStringLiteral("the database has schema %1, newer than this server's %2").arg(version).arg(kSchemaVersion);
        return false;
    }
    // Taken from the version found at the start, so it stays true after the steps have run and is
    // false for a file that was merely upgraded.
    m_bNew = version == 0;
    if (version >= kSchemaVersion)
        return true;
    if (!m_db.transaction()) {
        *error = m_db.lastError().text();
        return false;
    }
    // A new file runs all three steps. A file at version 1 starts at index 1 and so runs kSchemaV2
    // and kSchemaV3.
    for (int step = version; step < kSchemaVersion; ++step) {
        for (size_t i = 0; i < kSchemaSteps[step].count; ++i) {
            // The SQLite driver executes one statement per call, which is why each step is an
            // array and not one long text.
            QSqlQuery query(m_db);
            if (!query.exec(QString::fromLatin1(kSchemaSteps[step].statements[i]))) {
                *error = query.lastError().text();
                m_db.rollback();
                return false;
            }
        }
    }
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)) || !m_db.commit()) {
        *error = query.lastError().text();
        m_db.rollback();
        return false;
    }
    return true;
}

bool ServerDatabase::Run(QSqlQuery& query, const QString& sql, std::initializer_list<QVariant> values)
{
    // Whatever query the caller passes is replaced by one on this connection, which drops its
    // earlier results.
    query = QSqlQuery(m_db);
    if (!query.prepare(sql)) {
        qWarning() << "meetingd: cannot prepare" << sql << query.lastError().text();
        return false;
    }
    // Values fill the question marks from left to right. An invalid QVariant is bound as NULL,
    // which AddLoginInfo relies on for a login without a meeting.
    for (const QVariant& value : values) {
        // A null QString binds as SQL NULL; the schema wants text, so it is the empty text.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(value);
    }
    if (!query.exec()) {
        // Logs the statement with its question marks, not the values bound to them.
        qWarning() << "meetingd: statement failed" << sql << query.lastError().text();
        return false;
    }
    return true;
}

// The fallback covers both a failed statement and a result without rows. A row that holds NULL is
// returned as a null QVariant and not as the fallback, so a caller for whom that matters has to
// check isNull, as JoinError does.
QVariant ServerDatabase::Scalar(const QString& sql, std::initializer_list<QVariant> values, const QVariant& fallback)
{
    QSqlQuery query(m_db);
    if (!Run(query, sql, values) || !query.next())
        return fallback;
    return query.value(0);
}

// Returns the id of the new row, or -1 when the statement fails. A statement that may skip its
// row, such as INSERT OR IGNORE, belongs in Exec: SQLite would still report the id of an earlier
// insert.
qint64 ServerDatabase::Insert(const QString& sql, std::initializer_list<QVariant> values)
{
    QSqlQuery query(m_db);
    if (!Run(query, sql, values))
        return -1;
    return query.lastInsertId().toLongLong();
}

// Column i of the SELECT goes out under columns[i].key, whatever its name in the statement, so
// both lists must keep the same order. Rows keep the order of the query.
QJsonArray ServerDatabase::JsonRows(const QString& sql, std::initializer_list<QVariant> values, std::span<const JsonColumn> columns)
{
    QJsonArray rows;
    QSqlQuery query(m_db);
    if (!Run(query, sql, values))
        return rows;
    while (query.next()) {
        QJsonObject row;
        for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
            const QVariant value = query.value(i);
            const QLatin1String key(columns[i].key);
            switch (columns[i].kind) {
            case JsonColumn::Text:
                row.insert(key, value.toString());
                break;
            case JsonColumn::Integer:
                row.insert(key, value.toLongLong());
                break;
            // The value passes through a number first, so a NULL comes out as "0" and not as an
            // empty text.
            case JsonColumn::IntegerAsText:
                row.insert(key, QString::number(value.toLongLong()));
                break;
            case JsonColumn::Boolean:
                // Any stored number other than 0 counts as true.
                row.insert(key, value.toLongLong() != 0);
                break;
            }
        }
        rows.append(row);
    }
    return rows;
}

// True means that the statement ran, not that it changed a row: a DELETE or UPDATE that matches
// nothing also returns true.
bool ServerDatabase::Exec(const QString& sql, std::initializer_list<QVariant> values)
{
    QSqlQuery query(m_db);
    return Run(query, sql, values);
}
