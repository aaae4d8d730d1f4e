/*
 * Keeps what a meeting must carry across restarts: bus items, whiteboard pages, documents,
 * drawings and recordings. Open has to succeed first; until then m_open is false, and reads give
 * an empty or default answer while writes do nothing. Simple writes go through Exec, while reads
 * and inserts that need the new row's id prepare their own query on the connection named by
 * m_connection. AMF values are stored as serialized blobs, so SQL can select by meeting, file or
 * page but not by what is inside a value. Drawing additions are checked against totals kept in
 * memory, which the removal methods discard.
 */
#include "MeetingStore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>

#include "MeetingBus.h"

namespace {
// Qt's connection names are shared by the whole process, and adding a second connection under a
// used name replaces the first. The counter gives each store its own name, "rtmp-1", then
// "rtmp-2", and is atomic so stores built on different threads cannot draw the same number.
std::atomic<int> g_connectionNumber{0};

// Run in full on each Open, so each statement must be harmless when its table or index already
// exists. For the same reason an edit to a column here does not reach a database that already has
// the table.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS rtmp_bus_items (meeting_id TEXT NOT NULL, item_id TEXT NOT NULL, "
    "item BLOB NOT NULL, expires_at INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (meeting_id, item_id))",
    "CREATE TABLE IF NOT EXISTS rtmp_whiteboard (meeting_id TEXT PRIMARY KEY, pages INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS rtmp_documents (meeting_id TEXT NOT NULL, file_id INTEGER NOT NULL, "
    "record BLOB NOT NULL, PRIMARY KEY (meeting_id, file_id))",
    "CREATE TABLE IF NOT EXISTS rtmp_shape_changes (id INTEGER PRIMARY KEY AUTOINCREMENT, meeting_id TEXT NOT NULL, "
    "file_id INTEGER NOT NULL, page INTEGER NOT NULL, change BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS rtmp_shape_changes_page ON rtmp_shape_changes (meeting_id, file_id, page)",
    // A late joiner's drawings go out in pieces, each read from where the last
    // ended: in id order straight from this index, not by sorting every
    // drawing of the meeting (blobs and all) again for each piece.
    "CREATE INDEX IF NOT EXISTS rtmp_shape_changes_order ON rtmp_shape_changes (meeting_id, id)",
    "CREATE TABLE IF NOT EXISTS rtmp_recordings (id INTEGER PRIMARY KEY AUTOINCREMENT, meeting_id TEXT NOT NULL, "
    "started_by INTEGER NOT NULL, started_at INTEGER NOT NULL, stopped_at INTEGER, start_page BLOB)",
    "CREATE TABLE IF NOT EXISTS rtmp_recording_snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "meeting_id TEXT NOT NULL, taken_at INTEGER NOT NULL, bus BLOB NOT NULL)",
};

// The length is passed along because serialized AMF may contain zero bytes, at which a plain C
// string would be cut off.
QByteArray Bytes(const AMFVariant& value) {
  const std::string bytes = value.Serialize();
  return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The inverse of Bytes, again with an explicit length.
AMFVariant Value(const QVariant& column) {
  const QByteArray bytes = column.toByteArray();
  AMFVariant value;
  AMFVariant::Deserialize(std::string(bytes.constData(), size_t(bytes.size())), value);
  return value;
}

QString Text(const std::string& s) { return QString::fromStdString(s); }
qint64 Now() { return QDateTime::currentSecsSinceEpoch(); }
}  // namespace

MeetingStore::MeetingStore() : m_connection(QStringLiteral("rtmp-%1").arg(++g_connectionNumber)) {}

MeetingStore::~MeetingStore() {
  // A store that was never opened has no registered connection to remove.
  if (QSqlDatabase::contains(m_connection)) {
    // The false keeps Qt from opening the connection just to close it. The handle is a temporary
    // that is gone by the next line, since removeDatabase expects no handle to the connection to
    // remain.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
  }
  // After the connection, which tells it of its commits.
  m_checkpointer.reset();
}

bool MeetingStore::Open(const QString& path, QString* error) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
  db.setDatabaseName(path);
  // When another connection holds the lock, a statement waits up to 5000 ms before it fails as
  // busy, and the calling thread waits with it.
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  if (!db.open()) {
    if (error) *error = db.lastError().text();
    return false;
  }
  QSqlQuery pragma(db);
  // The web service shares the file: WAL lets both read while one writes.
  pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
  // With WAL, NORMAL does not sync the log on each commit: a power cut may lose the latest commits
  // but leaves the database consistent.
  pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
  // This connection is the meetings' event loop: the log's checkpoints, which
  // wait for the disk, run beside it.
  pragma.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
  for (const char* statement : kSchema) {
    QSqlQuery query(db);
    if (!query.exec(QString::fromUtf8(statement))) {
      if (error) *error = query.lastError().text();
      return false;
    }
  }
  m_checkpointer = WalCheckpointer::For(db);
  // Set only after the whole schema is in place, so a failure part way leaves the other methods in
  // their closed behaviour.
  m_open = true;
  return true;
}

// Values are bound by position, so their order must match the question marks in the statement. A
// failure is logged here, which lets the void methods ignore the result.
bool MeetingStore::Exec(const char* sql, const std::vector<QVariant>& values) {
  if (!m_open) return false;
  QSqlQuery query(QSqlDatabase::database(m_connection, false));
  query.prepare(QString::fromUtf8(sql));
  for (const auto& value : values) query.addBindValue(value);
  if (!query.exec()) {
    qWarning("rtmp store: %s", qPrintable(query.lastError().text()));
    return false;
  }
  return true;
}

// Hands each stored item to the bus together with its expiry. A failed query leaves the bus as it
// was.
void MeetingStore::LoadBus(const std::string& meetingId, MeetingBus& bus) {
  if (!m_open) return;
  QSqlQuery query(QSqlDatabase::database(m_connection, false));
  query.prepare(QStringLiteral("SELECT item_id, item, expires_at FROM rtmp_bus_items WHERE meeting_id = ?"));
  query.addBindValue(Text(meetingId));
  if (!query.exec()) return;
  while (query.next())
    bus.Restore(query.value(0).toString().toStdString(), Value(query.value(1)), query.value(2).toULongLong());
}

// The primary key is the meeting and item id together, so saving an item again replaces its row
// and its expiry.
void MeetingStore::SaveBusItem(const std::string& meetingId, const std::string& itemId, const AMFVariant& item,
                               uint64_t expiresAt) {
  Exec("INSERT OR REPLACE INTO rtmp_bus_items (meeting_id, item_id, item, expires_at) VALUES (?, ?, ?, ?)",
       {Text(meetingId), Text(itemId), Bytes(item), qulonglong(expiresAt)});
}

void MeetingStore::DeleteBusItem(const std::string& meetingId, const std::string& itemId) {
  Exec("DELETE FROM rtmp_bus_items WHERE meeting_id = ? AND item_id = ?", {Text(meetingId), Text(itemId)});
}

// A meeting with no stored row, a failed query and a closed store all count as one page.
uint32_t MeetingStore::LoadWhiteboardPages(const std::string& meetingId) {
  if (!m_open) return 1;
  QSqlQuery query(QSqlDatabase::database(m_connection, false));
  query.prepare(QStringLiteral("SELECT pages FROM rtmp_whiteboard WHERE meeting_id = ?"));
  query.addBindValue(Text(meetingId));
  if (query.exec() && query.next()) return query.value(0).toUInt();
  return 1;
}

void MeetingStore::SaveWhiteboardPages(const std::string& meetingId, uint32_t pages) {
  Exec("INSERT OR REPLACE INTO rtmp_whiteboard (meeting_id, pages) VALUES (?, ?)", {Text(meetingId), pages});
}

void MeetingStore::SaveDocument(const std::string& meetingId, int64_t fileId, const AMFVariant& record) {
  Exec("INSERT OR REPLACE INTO rtmp_documents (meeting_id, file_id, record) VALUES (?, ?, ?)",
       {Text(meetingId), qlonglong(fileId), Bytes(record)});
}

// Takes the document's drawings along with its record. The cached totals go too, as the size of
// the removed drawings is not known here.
void MeetingStore::DeleteDocument(const std::string& meetingId, int64_t fileId) {
  m_drawingTotals.erase(meetingId);
  Exec("DELETE FROM rtmp_documents WHERE meeting_id = ? AND file_id = ?", {Text(meetingId), qlonglong(fileId)});
  Exec("DELETE FROM rtmp_shape_changes WHERE meeting_id = ? AND file_id = ?", {Text(meetingId), qlonglong(fileId)});
}

// The first call for a meeting counts its rows, later ones answer from the map. COALESCE turns the
// null sum of a meeting without drawings into 0.
MeetingStore::DrawingTotals& MeetingStore::TotalsOf(const std::string& meetingId) {
  auto it = m_drawingTotals.find(meetingId);
  if (it != m_drawingTotals.end()) return it->second;
  DrawingTotals totals;
  if (m_open) {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral(
        "SELECT COUNT(*), COALESCE(SUM(LENGTH(change)), 0) FROM rtmp_shape_changes WHERE meeting_id = ?"));
    query.addBindValue(Text(meetingId));
    if (query.exec() && query.next()) totals = {query.value(0).toLongLong(), query.value(1).toLongLong()};
  }
  return m_drawingTotals[meetingId] = totals;
}

bool MeetingStore::AddShapeChange(const std::string& meetingId, int64_t fileId, int64_t page, const AMFVariant& change) {
  const QByteArray bytes = Bytes(change);
  // The reference stays valid across the insert, because Exec does not touch the map.
  DrawingTotals& totals = TotalsOf(meetingId);
  // Both bounds are inclusive. The 20000th drawing is taken and the next refused; with 16777000
  // bytes stored, a change of 216 bytes just fits the 16777216 and one of 217 does not.
  if (totals.count >= kMaxDrawings || totals.bytes + bytes.size() > kMaxDrawingBytes) return false;
  if (!Exec("INSERT INTO rtmp_shape_changes (meeting_id, file_id, page, change) VALUES (?, ?, ?, ?)",
            {Text(meetingId), qlonglong(fileId), qlonglong(page), bytes}))
    return false;
  // Counted only once the row is in, so a failed insert does not use up the meeting's allowance.
  ++totals.count;
  totals.bytes += bytes.size();
  return true;
}

// Ids only grow, so a reader can take this as a fixed upper end: drawings added while it loads
// piece by piece get higher ids and stay out of its range.
int64_t MeetingStore::LastShapeChangeId(const std::string& meetingId) {
  if (!m_open) return 0;
  QSqlQuery query(QSqlDatabase::database(m_connection, false));
  query.prepare(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM rtmp_shape_changes WHERE meeting_id = ?"));
  query.addBindValue(Text(meetingId));
  return query.exec() && query.next() ? query.value(0).toLongLong() : 0;
}

// To read on, the caller passes the returned *lastId as the next afterId. It must not be null, and
// it is left untouched when no row is found.
std::vector<AMFVariant> MeetingStore::LoadShapeChangesAfter(const std::string& meetingId, int64_t afterId,
                                                            int64_t upToId, size_t maxBytes, int64_t* lastId) {
  std::vector<AMFVariant> changes;
  if (!m_open) return changes;
  QSqlQuery query(QSqlDatabase::database(m_connection, false));
  query.setForwardOnly(true);
  query.prepare(QStringLiteral(
      "SELECT id, change FROM rtmp_shape_changes WHERE meeting_id = ? AND id > ? AND id <= ? ORDER BY id LIMIT 256"));
  query.addBindValue(Text(meetingId));
  query.addBindValue(qlonglong(afterId));
  query.addBindValue(qlonglong(upToId));
  if (!query.exec()) return changes;
  size_t bytes = 0;
  // The size is tested before each fetch, so the last record may overshoot: with maxBytes 100 and
  // records of 60 bytes, two are returned. The LIMIT ends a piece at 256 records even if they are
  // tiny.
  while (bytes < maxBytes && query.next()) {
    const QByteArray stored = query.value(1).toByteArray();
    bytes += size_t(stored.size());
    *lastId = query.value(0).toLongLong();
    changes.push_back(Value(stored));
  }
  return changes;
}

int MeetingStore::DeleteShape(const std::string& meetingId, int64_t fileId, int64_t page, const std::string& shapeId) {
  if (!m_open) return 0;
  m_drawingTotals.erase(meetingId);
  // The shape id lives inside the stored record: the page's rows are few, so
  // they are read and matched here rather than given a column of their own.
  std::vector<qlonglong> ids;
  {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral(
        "SELECT id, change FROM rtmp_shape_changes WHERE meeting_id = ? AND file_id = ? AND page = ?"));
    query.addBindValue(Text(meetingId));
    query.addBindValue(qlonglong(fileId));
    query.addBindValue(qlonglong(page));
    if (!query.exec()) return 0;
    while (query.next()) {
      // Several rows may carry the same shape id, and all of them are collected.
      if (Value(query.value(1))["shapeID"].AsString() == shapeId) ids.push_back(query.value(0).toLongLong());
    }
  }
  for (qlonglong id : ids) Exec("DELETE FROM rtmp_shape_changes WHERE id = ?", {id});
  return int(ids.size());
}

void MeetingStore::ClearPage(const std::string& meetingId, int64_t fileId, int64_t page) {
  m_drawingTotals.erase(meetingId);
  Exec("DELETE FROM rtmp_shape_changes WHERE meeting_id = ? AND file_id = ? AND page = ?",
       {Text(meetingId), qlonglong(fileId), qlonglong(page)});
}

// Returns the new row's id, or 0 on failure; generated ids start at 1, so the two cannot be
// confused. stopped_at is left null, which is what marks a recording as running.
int64_t MeetingStore::StartRecording(const std::string& meetingId, uint32_t userId, const AMFVariant& page) {
  if (!m_open) return 0;
  QSqlQuery query(QSqlDatabase::database(m_connection, false));
  query.prepare(QStringLiteral(
      "INSERT INTO rtmp_recordings (meeting_id, started_by, started_at, start_page) VALUES (?, ?, ?, ?)"));
  query.addBindValue(Text(meetingId));
  query.addBindValue(userId);
  query.addBindValue(Now());
  query.addBindValue(Bytes(page));
  if (!query.exec()) return 0;
  return query.lastInsertId().toLongLong();
}

// Works in two steps: the recording is marked stopped, then listed in the catalogue's records.
// Once the first has succeeded the result is true, whatever becomes of the listing.
bool MeetingStore::StopRecording(const std::string& meetingId, int64_t durationMs, int64_t* recordId) {
  if (!m_open) return false;
  QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  QSqlQuery running(db);
  running.prepare(QStringLiteral(
      "SELECT id, started_at FROM rtmp_recordings WHERE meeting_id = ? AND stopped_at IS NULL ORDER BY id DESC LIMIT 1"));
  running.addBindValue(Text(meetingId));
  if (!running.exec() || !running.next()) return false;
  const qint64 id = running.value(0).toLongLong();
  const qint64 startedAt = running.value(1).toLongLong();
  // Releases the read before the same table is updated.
  running.finish();
  const qint64 now = Now();
  if (!Exec("UPDATE rtmp_recordings SET stopped_at = ? WHERE id = ?", {now, id})) return false;
  // The web service's list of recordings shares the file; a meeting the
  // catalogue does not know (or a store without the catalogue) keeps the
  // recording here only.
  bool numeric = false;
  // The catalogue's ids are integers, so a meeting id that is not a number cannot be listed there.
  const qint64 catalogueId = Text(meetingId).toLongLong(&numeric);
  if (!numeric) return true;
  QString meetingName;
  QSqlQuery name(db);
  name.prepare(QStringLiteral("SELECT name FROM meetings WHERE id = ?"));
  name.addBindValue(catalogueId);
  if (!name.exec()) return true;
  if (name.next()) meetingName = name.value(0).toString();
  name.finish();
  // Reached with an empty name when the catalogue has no such meeting or no name for it; the id
  // then stands in.
  if (meetingName.isEmpty()) meetingName = Text(meetingId);
  const QString start = QDateTime::fromSecsSinceEpoch(startedAt).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // Stored times are whole seconds: a start at 1000 and a stop at 1090 give 90000 ms. The max
  // keeps the length at 0 if the clock was set back in between.
  const qint64 length = durationMs >= 0 ? durationMs : std::max<qint64>(0, now - startedAt) * 1000;
  QSqlQuery listed(db);
  listed.prepare(QStringLiteral("INSERT INTO records (meeting_id, name, duration_ms) VALUES (?, ?, ?)"));
  listed.addBindValue(catalogueId);
  listed.addBindValue(meetingName + QLatin1Char(' ') + start);
  listed.addBindValue(length);
  if (!listed.exec()) {
    qWarning("rtmp store: %s", qPrintable(listed.lastError().text()));
    return true;
  }
  if (recordId) *recordId = listed.lastInsertId().toLongLong();
  return true;
}

void MeetingStore::AddRecordingSnapshot(const std::string& meetingId, const AMFVariant& bus) {
  Exec("INSERT INTO rtmp_recording_snapshots (meeting_id, taken_at, bus) VALUES (?, ?, ?)",
       {Text(meetingId), Now(), Bytes(bus)});
}

// A recording counts as running while its stopped_at is null, the same test StopRecording uses.
int MeetingStore::CountRecordings(const std::string& meetingId, bool runningOnly) {
  if (!m_open) return 0;
  QSqlQuery query(QSqlDatabase::database(m_connection, false));
  query.prepare(runningOnly
                    ? QStringLiteral("SELECT COUNT(*) FROM rtmp_recordings WHERE meeting_id = ? AND stopped_at IS NULL")
                    : QStringLiteral("SELECT COUNT(*) FROM rtmp_recordings WHERE meeting_id = ?"));
  query.addBindValue(Text(meetingId));
  if (query.exec() && query.next()) return query.value(0).toInt();
  return 0;
}

// Items of any other name are ignored. The vote's id is the item's body, and the status condition
// makes a repeated call harmless: a vote already moved to 3 keeps its first ended_at.
void MeetingStore::EndBallot(const std::string& meetingId, const AMFVariant& item) {
  if (item["name"].AsString() != "BeginBallot") return;
  Exec("UPDATE votes SET status = 3, ended_at = ? WHERE id = ? AND meeting_id = ? AND status = 2",
       {QDateTime::currentSecsSinceEpoch(), static_cast<qint64>(item["body"].AsUInt()), Text(meetingId)});
}
