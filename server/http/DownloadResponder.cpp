/*
 * Answers a file download by writing the HTTP response straight to the request's socket. Respond
 * checks the file, then the address's share of downloads, then the requested range; each refusal
 * goes out through Answer as a short text. An accepted request is counted and handed to
 * FileStreamer with a ready header, and the completion callback takes it off the count again.
 */
#include "DownloadResponder.h"

#include "FileStreamer.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMimeDatabase>
#include <QTcpSocket>

#include <memory>

namespace {

// The digits are checked first because toLongLong alone would also take signs and surrounding
// spaces. A number too large for qint64 fails too, which makes RangeOf fall back to the whole
// file.
bool ParseCount(const QByteArray& text, qint64* value) {
  if (text.isEmpty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  bool ok = false;
  *value = text.toLongLong(&ok);
  return ok;
}

// Each line in `extra` must bring its own CRLF, because the Connection line follows it directly.
QByteArray Header(const char* status, const QByteArray& mime, qint64 length, const QByteArray& extra = {}) {
  return "HTTP/1.1 " + QByteArray(status) + "\r\nContent-Type: " + mime + "\r\nContent-Length: " +
         QByteArray::number(length) + "\r\nAccept-Ranges: bytes\r\n" + extra + "Connection: close\r\n\r\n";
}

void Answer(QHttpServerResponder&& responder, const char* status, const QByteArray& body, const QByteArray& extra = {}) {
  QTcpSocket* socket = responder.socket();
  // Detaches whatever was reading from this socket, since the response is written past the HTTP
  // server and the connection then ends.
  QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
  socket->write(Header(status, "text/plain; charset=utf-8", body.size(), extra) + body);
  // Closes only after the pending bytes have been written, so the answer is not cut off.
  socket->disconnectFromHost();
}

}  // namespace

// For a file of 1000 bytes, "bytes=-200" gives start 800 and length 200, "bytes=900-5000" is cut
// to start 900 and length 100, and "bytes=1000-" is unsatisfiable. "bytes=5-2" runs backwards and
// yields the whole file.
DownloadResponder::Range DownloadResponder::RangeOf(const QByteArray& header, qint64 size) {
  Range whole{Range::Whole, 0, size};
  const QByteArray spec = header.trimmed();
  if (!spec.startsWith("bytes=")) return whole;
  const QByteArray set = spec.mid(6).trimmed();
  const qsizetype dash = set.indexOf('-');
  if (set.contains(',') || dash < 0) return whole;
  const QByteArray first = set.left(dash).trimmed();
  const QByteArray last = set.mid(dash + 1).trimmed();
  qint64 start = 0;
  qint64 end = 0;
  if (first.isEmpty()) {
    // The last `suffix` bytes.
    qint64 suffix = 0;
    if (!ParseCount(last, &suffix)) return whole;
    if (suffix == 0 || size == 0) return {Range::Unsatisfiable, 0, 0};
    // A suffix longer than the file starts at 0 and covers all of it, still as a Part.
    start = std::max<qint64>(0, size - suffix);
    return {Range::Part, start, size - start};
  }
  if (!ParseCount(first, &start)) return whole;
  if (last.isEmpty())
    end = size - 1;
  else if (!ParseCount(last, &end) || end < start)
    return whole;
  // This also catches every "first-" range of an empty file, where end was set to -1.
  if (start >= size) return {Range::Unsatisfiable, 0, 0};
  end = std::min(end, size - 1);
  return {Range::Part, start, end - start + 1};
}

void DownloadResponder::Respond(const QString& path, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
  const QFileInfo info(path);
  auto file = std::make_unique<QFile>(path);
  // A link could lead out of the served folder.
  if (!info.isFile() || info.isSymLink() || !file->open(QIODevice::ReadOnly))
    return Answer(std::move(responder), "404 Not Found", "not found");
  const QString address = request.remoteAddress().toString();
  if (m_underWay.value(address) >= kMaxPerAddress)
    return Answer(std::move(responder), "503 Service Unavailable", "busy: too many downloads from this address\n",
                  "Retry-After: 1\r\n");
  const qint64 size = file->size();
  const Range range = RangeOf(request.value("Range"), size);
  if (range.kind == Range::Unsatisfiable)
    return Answer(std::move(responder), "416 Range Not Satisfiable", "range not satisfiable\n",
                  "Content-Range: bytes */" + QByteArray::number(size) + "\r\n");
  // Matching by extension alone spares reading the file's content to find its type.
  const QByteArray mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name().toLatin1();
  const QByteArray header =
      range.kind == Range::Part
          ? Header("206 Partial Content", mime, range.length,
                   "Content-Range: bytes " + QByteArray::number(range.start) + '-' +
                       QByteArray::number(range.start + range.length - 1) + '/' + QByteArray::number(size) + "\r\n")
          : Header("200 OK", mime, size);
  // Counted only once no refusal is possible, and before the start, so the callback always finds
  // its entry. The callback uses `this`, so the responder must still exist when a stream ends;
  // removing the entry at zero keeps the table down to addresses with downloads under way.
  ++m_underWay[address];
  FileStreamer::Start(responder.socket(), header, std::move(file), range.start, range.length, [this, address] {
    if (--m_underWay[address] <= 0) m_underWay.remove(address);
  });
}
