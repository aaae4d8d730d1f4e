#include "WebConnectionGuard.h"

#include "FileRemover.h"

#include <QDir>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/socket.h>

namespace {
// How long a refused peer may go on sending before the connection is cut:
// closing at once with its body unread would reset the connection and could
// take the refusal with it.
constexpr std::chrono::milliseconds kRefusalLinger{2000};
// What is read and dropped of a refused request before the rest is left unread.
constexpr qint64 kRefusalDrain = 1024 * 1024;
// What a connection reads in one turn of the event loop once its request is
// read here: an upload waiting for a place, a refused request.
constexpr qint64 kUploadReadBuffer = 64 * 1024;

// The value of a header field (case-insensitive name), trimmed; null when absent.
QByteArray FieldOf(const QList<QByteArray>& lines, const QByteArray& name) {
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == name) return line.mid(colon + 1).trimmed();
  }
  return {};
}

// How many fields of that name the header holds.
int CountOf(const QList<QByteArray>& lines, const QByteArray& name) {
  int count = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == name) ++count;
  }
  return count;
}

// Status lines of the upload replies.
struct StatusText {
  int code;
  const char* line;
};
constexpr StatusText kStatusLines[] = {
    {200, "200 OK"},
    {400, "400 Bad Request"},
    {401, "401 Unauthorized"},
    {404, "404 Not Found"},
    {413, "413 Payload Too Large"},
    {422, "422 Unprocessable Entity"},
    {500, "500 Internal Server Error"},
    {503, "503 Service Unavailable"},
};

QByteArray StatusLine(int code) {
  for (const StatusText& status : kStatusLines)
    if (status.code == code) return status.line;
  return QByteArray::number(code) + " Status";
}

// A whole answer that ends its connection; the body is the status line when empty.
QByteArray ClosingAnswer(const QByteArray& status, const QByteArray& text) {
  const QByteArray body = text.isEmpty() ? status + '\n' : text;
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
}  // namespace

WebConnectionGuard::WebConnectionGuard(const Settings& settings, QObject* parent)
    : GuardedTcpServer(QStringLiteral("web"), settings.limits, parent), m_settings(settings) {
  connect(&m_sweep, &QTimer::timeout, this, &WebConnectionGuard::Sweep);
  const auto shortest = std::min(m_settings.headerTimeout, m_settings.idleTimeout);
  m_sweep.start(std::clamp<std::chrono::milliseconds>(shortest / 4, std::chrono::milliseconds(50),
                                                      std::chrono::milliseconds(1000)));
  UploadReceiver::Settings receiving;
  receiving.idleTimeout = m_settings.idleTimeout;
  receiving.linger = kRefusalLinger;
  receiving.drainBytes = kRefusalDrain;
  m_receiver = std::make_unique<UploadReceiver>(receiving, [this] {
    QMetaObject::invokeMethod(this, &WebConnectionGuard::OnReceiverEvents, Qt::QueuedConnection);
  });
}

WebConnectionGuard::~WebConnectionGuard() {
  // First, while the spools it writes are still open.
  m_receiver.reset();
}

void WebConnectionGuard::Adopt(QTcpSocket* socket) {
  // QHttpServer deletes a connection only once its peer hangs up (and the
  // request it keeps with it): the ones still open when meetingd stops, or
  // whose deletion was still waiting when the event loop ended, go with
  // this listener.
  socket->setParent(this);
  const auto now = Clock::now();
  m_watches.insert(socket, Watch{Phase::Idle, now, now, {}});
  // Connected before QHttpServer takes the socket, so this sees each piece of
  // input before the server reads (and keeps) it.
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
  connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { OnWritten(socket); });
  // QHttpServer takes the connection from this listener when it tells of it
  // (connected at bind, before this): a handler connected then comes after
  // QHttpServer's and notes what it left unread.
  connect(
      this, &QTcpServer::newConnection, socket,
      [this, socket] { connect(socket, &QTcpSocket::readyRead, this, [this, socket] { AfterServerRead(socket); }); },
      Qt::SingleShotConnection);
  // An upload that holds a place is no longer watched here: its place is
  // released when the receiver is done with it, not with the socket.
  connect(socket, &QObject::destroyed, this, [this, socket] {
    m_waitingUploads.removeAll(socket);
    m_watches.remove(socket);
  });
}

void WebConnectionGuard::OnData(QTcpSocket* socket) {
  auto it = m_watches.find(socket);
  if (it == m_watches.end()) return;
  Watch& watch = *it;
  const auto now = Clock::now();
  watch.lastActivity = now;
  if (watch.phase == Phase::Refused) {
    // Up to a bound, then left in the connection: a refused sender's body
    // does not cost the loop more than that.
    if (watch.dropped < kRefusalDrain) watch.dropped += socket->readAll().size();
    return;
  }
  // Left in the connection: once it holds a little, the sender waits.
  if (watch.phase == Phase::UploadWaiting) return;
  // QHttpServer reads what is waiting in its own handler, after this one,
  // but for a request behind the one it takes: what is waiting now past
  // that is what came since the last call. Every request in it is judged
  // from its header before QHttpServer reads its body, requests sent one
  // behind another included: the bodies of the ones let through are counted
  // past, up to the next header.
  const QByteArray waiting = socket->peek(socket->bytesAvailable());
  if (watch.unreadJudged > waiting.size()) {
    // Less than was left: nothing to tell what is new apart by.
    socket->abort();
    return;
  }
  const QByteArray fresh = waiting.mid(watch.unreadJudged);
  qsizetype pos = 0;
  while (pos < fresh.size()) {
    if (watch.bodyLeft > 0) {
      const qsizetype take = qsizetype(std::min<qint64>(watch.bodyLeft, fresh.size() - pos));
      watch.bodyLeft -= take;
      pos += take;
      continue;
    }
    if (watch.phase != Phase::Header) {
      watch.phase = Phase::Header;
      watch.since = now;
      watch.header.clear();
    }
    const qsizetype before = watch.header.size();
    watch.header += fresh.mid(pos);
    // Blank lines ahead of a request line are no part of it.
    qsizetype start = 0;
    while (start < watch.header.size() && (watch.header[start] == '\r' || watch.header[start] == '\n')) ++start;
    const qsizetype end = start < watch.header.size() ? watch.header.indexOf("\r\n\r\n", start) : -1;
    if (end < 0) {
      if (watch.header.size() > m_settings.maxHeaderBytes)
        AnswerAndClose(socket, watch, "431 Request Header Fields Too Large");
      return;
    }
    const QByteArray header = watch.header.mid(start, end - start);
    const qsizetype headerEnd = pos + end + 4 - before;
    const QList<QByteArray> request = header.left(header.indexOf('\n')).trimmed().split(' ');
    QByteArray path = request.value(1);
    if (const qsizetype query = path.indexOf('?'); query >= 0) path.truncate(query);
    const QByteArray refusal = Judge(socket, header);
    if (!refusal.isEmpty()) {
      AnswerAndClose(socket, watch, refusal, path == m_settings.uploadPath ? m_settings.uploadRefusal : QByteArray());
      return;
    }
    if (m_settings.uploadHandler && request.value(0) == "POST" && path == m_settings.uploadPath) {
      if (m_settings.uploadSession && !m_settings.uploadSession(FieldOf(header.split('\n'), "cookie"))) {
        AnswerAndClose(socket, watch, StatusLine(401), kNoSessionRefusal);
        return;
      }
      // The upload is read here from its header on; a request ahead of it
      // in the same read would be lost to QHttpServer.
      if (before == 0 && pos > 0) {
        AnswerAndClose(socket, watch, StatusLine(400), m_settings.uploadRefusal);
        return;
      }
      TakeUpload(socket, watch, header, fresh.mid(headerEnd));
      return;
    }
    watch.bodyLeft = FieldOf(header.split('\n'), "content-length").toLongLong();
    watch.phase = Phase::Body;
    watch.since = now;
    watch.header.clear();
    pos = headerEnd;
  }
}

void WebConnectionGuard::AfterServerRead(QTcpSocket* socket) {
  const auto it = m_watches.find(socket);
  if (it != m_watches.end()) it->unreadJudged = socket->bytesAvailable();
}

void WebConnectionGuard::TakeUpload(QTcpSocket* socket, Watch& watch, const QByteArray& header, const QByteArray& rest) {
  // From here on this request is read here, not by QHttpServer.
  QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
  socket->readAll();
  // The kernel holds what the spool has not taken yet: the sender waits.
  socket->setReadBufferSize(kUploadReadBuffer);
  const QList<QByteArray> lines = header.split('\n');
  watch.since = Clock::now();
  watch.contentType = FieldOf(lines, "content-type");
  watch.cookie = FieldOf(lines, "cookie");
  watch.expected = FieldOf(lines, "content-length").toLongLong();
  watch.header.clear();
  watch.address = socket->peerAddress().toString();
  watch.pending = rest;
  watch.wantsContinue = FieldOf(lines, "expect").toLower() == "100-continue";
  if (HasUploadPlace(watch.address)) return BeginUpload(socket);
  int waitingFromAddress = 0;
  for (QTcpSocket* waiting : std::as_const(m_waitingUploads))
    if (m_watches.value(waiting).address == watch.address) ++waitingFromAddress;
  if (m_waitingUploads.size() >= m_settings.maxWaitingUploads ||
      waitingFromAddress >= m_settings.maxWaitingUploadsPerAddress) {
    watch.pending.clear();
    AnswerAndClose(socket, watch, StatusLine(503), m_settings.uploadRefusal);
    return;
  }
  watch.phase = Phase::UploadWaiting;
  m_waitingUploads.append(socket);
}

bool WebConnectionGuard::HasUploadPlace(const QString& address) const {
  return m_uploads < m_settings.maxUploads && m_uploadsByAddress.value(address) < m_settings.maxUploadsPerAddress;
}

void WebConnectionGuard::BeginUpload(QTcpSocket* socket) {
  const auto it = m_watches.find(socket);
  Watch& watch = *it;
  QDir().mkpath(m_settings.spoolDir);
  // A body cut short (its upload service never emptied it) is freed beside the loop.
  auto spool = std::shared_ptr<QTemporaryFile>(new QTemporaryFile(m_settings.spoolDir + QStringLiteral("/upload-XXXXXX")),
                                               [](QTemporaryFile* file) {
                                                 const QString name = file->fileName();
                                                 const bool remove = file->autoRemove() && file->isOpen();
                                                 file->setAutoRemove(false);
                                                 delete file;
                                                 if (remove) FileRemover::Remove(name);
                                               });
  // The receiver's own descriptor of the connection: it stays open when Qt
  // closes its own (QAbstractSocket closes without shutting the connection down).
  const int connection = spool->open() ? ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0) : -1;
  if (connection < 0) {
    AnswerAndClose(socket, watch, StatusLine(500), m_settings.uploadRefusal);
    return;
  }
  // All that Qt holds of the body goes along; it reads nothing more.
  QByteArray first = std::exchange(watch.pending, {}) + socket->readAll();
  TakeUploadPlace(watch.address);
  const UploadReceiver::Id id =
      m_receiver->Receive(connection, spool->handle(), watch.expected, std::move(first), watch.wantsContinue);
  m_receiving.insert(id, Upload{std::move(spool), watch.contentType, watch.cookie, watch.address});
  m_watches.erase(it);
  QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
  QObject::disconnect(socket, &QTcpSocket::bytesWritten, this, nullptr);
  // QHttpServer sees a connection that ended and deletes its socket on a
  // later turn. Qt disables the socket's notifiers before it closes its
  // descriptor, so the event loop forgets the descriptor (epoll would go on
  // reporting the connection the duplicate keeps open).
  socket->abort();
}

void WebConnectionGuard::TakeUploadPlace(const QString& address) {
  ++m_uploads;
  ++m_uploadsByAddress[address];
}

void WebConnectionGuard::ReleaseUploadPlace(const QString& address) {
  --m_uploads;
  if (--m_uploadsByAddress[address] <= 0) m_uploadsByAddress.remove(address);
  // On a later turn: this may run inside an answer.
  if (!m_waitingUploads.isEmpty()) QMetaObject::invokeMethod(this, &WebConnectionGuard::StartWaitingUploads, Qt::QueuedConnection);
}

void WebConnectionGuard::StartWaitingUploads() {
  for (qsizetype i = 0; i < m_waitingUploads.size();) {
    QTcpSocket* socket = m_waitingUploads[i];
    auto it = m_watches.find(socket);
    if (it == m_watches.end() || it->phase != Phase::UploadWaiting) {
      m_waitingUploads.removeAt(i);
      continue;
    }
    if (!HasUploadPlace(it->address)) {
      ++i;
      continue;
    }
    m_waitingUploads.removeAt(i);
    BeginUpload(socket);
  }
}

void WebConnectionGuard::OnReceiverEvents() {
  if (!m_receiver) return;
  for (const UploadReceiver::Event& event : m_receiver->TakeEvents()) {
    const auto it = m_receiving.find(event.id);
    if (it == m_receiving.end()) continue;
    switch (event.outcome) {
      case UploadReceiver::Outcome::Received: {
        // The answer may come after the peer has gone (or this listener with
        // it). The spooled body stays until the answer: the handler reads it
        // later, and its call holds the spool until it returns.
        const QPointer<WebConnectionGuard> self(this);
        const std::shared_ptr<QTemporaryFile> spool = it->spool;
        const UploadReceiver::Id id = event.id;
        m_settings.uploadHandler(it->contentType, spool->fileName(), it->cookie,
                                 [self, id, spool](int status, const QByteArray& reply) {
                                   if (self) self->AnswerUpload(id, status, reply);
                                 });
        break;
      }
      case UploadReceiver::Outcome::SpoolFailed:
        AnswerUpload(event.id, 500, m_settings.uploadRefusal);
        break;
      case UploadReceiver::Outcome::Answered:
      case UploadReceiver::Outcome::Ended: {
        const QString address = it->address;
        m_receiving.erase(it);
        ReleaseUploadPlace(address);
        break;
      }
    }
  }
}

void WebConnectionGuard::AnswerUpload(UploadReceiver::Id id, int status, const QByteArray& reply) {
  const auto it = m_receiving.find(id);
  if (it == m_receiving.end() || it->answered || !m_receiver) return;
  it->answered = true;
  // The receiver writes no more of the spool after Received or SpoolFailed,
  // and the handler is done with it: it goes before the answer, not once the
  // connection has lingered and closed.
  it->spool.reset();
  m_receiver->Answer(id, ClosingAnswer(StatusLine(status), reply));
}

QByteArray WebConnectionGuard::Judge(QTcpSocket* socket, const QByteArray& header) {
  const QList<QByteArray> lines = header.split('\n');
  const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
  QByteArray path = request.value(1);
  if (const qsizetype query = path.indexOf('?'); query >= 0) path.truncate(query);
  if (FieldOf(lines, "upgrade").toLower().contains("websocket")) {
    const QString address = socket->peerAddress().toString();
    int suppressed = 0;
    if (m_upgradeLog.Allow(address, &suppressed))
      qWarning("meetingd: web: refused a WebSocket upgrade from %s (not served here)%s", qPrintable(address),
               suppressed ? qPrintable(QStringLiteral("; %1 more since the last line").arg(suppressed)) : "");
    return "400 Bad Request";
  }
  if (!FieldOf(lines, "transfer-encoding").isNull()) return "411 Length Required";
  // Two lengths are two readings of where the body ends (RFC 9112 6.3): a
  // request that gives more than one is refused, whatever they say.
  if (CountOf(lines, "content-length") > 1) return "400 Bad Request";
  const QByteArray lengthText = FieldOf(lines, "content-length");
  if (lengthText.isNull()) return {};
  bool ok = false;
  const qint64 length = lengthText.toLongLong(&ok);
  if (!ok || length < 0) return "400 Bad Request";
  const qint64 bound = path == m_settings.uploadPath ? m_settings.maxUploadBytes : m_settings.maxBodyBytes;
  if (length > bound) return "413 Payload Too Large";
  return {};
}

void WebConnectionGuard::AnswerAndClose(QTcpSocket* socket, Watch& watch, const QByteArray& status, const QByteArray& text) {
  // Nobody else reads this request: QHttpServer's handler comes after this one.
  QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
  watch.phase = Phase::Refused;
  watch.since = Clock::now();
  watch.header.clear();
  watch.dropped = socket->readAll().size();
  socket->setReadBufferSize(kUploadReadBuffer);
  socket->write(ClosingAnswer(status, text));
  socket->flush();
}

void WebConnectionGuard::OnWritten(QTcpSocket* socket) {
  auto it = m_watches.find(socket);
  if (it == m_watches.end()) return;
  it->lastActivity = Clock::now();
  // An answer going out (a long download) is not idleness.
  if (it->phase == Phase::Idle) it->since = it->lastActivity;
  if (socket->bytesToWrite() > 0) return;
  if (it->phase == Phase::Refused) {
    // The refusal is out: no more to say, and what the peer still sends is
    // read and dropped until it stops or the linger ends.
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    return;
  }
  if (it->phase == Phase::Body) {
    it->phase = Phase::Idle;
    it->since = it->lastActivity;
  }
}

void WebConnectionGuard::Sweep() {
  const auto now = Clock::now();
  QList<QTcpSocket*> expired;
  for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
    const Watch& watch = *it;
    bool over = false;
    switch (watch.phase) {
      case Phase::Idle: over = now - watch.since > m_settings.idleTimeout; break;
      case Phase::Header: over = now - watch.since > m_settings.headerTimeout; break;
      case Phase::Body: over = now - watch.lastActivity > m_settings.idleTimeout; break;
      case Phase::Refused: over = now - watch.since > kRefusalLinger; break;
      // Held back by the server, which bounds how many wait.
      case Phase::UploadWaiting: break;
    }
    if (over) expired.append(it.key());
  }
  // Aborting ends the connection; QHttpServer deletes the socket on a later turn.
  for (QTcpSocket* socket : expired) {
    m_watches.remove(socket);
    socket->abort();
  }
}
