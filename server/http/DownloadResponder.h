#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class QHttpServerRequest;
class QHttpServerResponder;

// Answers the GET of a file that may be large (a shared file, a recording of
// up to 2 GiB): streamed from disk by a FileStreamer, never read whole; one
// byte range when the request asks for it (a player seeking); at most
// kMaxPerAddress downloads under way from one address, the next answered
// 503 at once.
class DownloadResponder {
 public:
  static constexpr int kMaxPerAddress = 8;

  // The stretch of a file of `size` bytes a Range header asks for.
  struct Range {
    enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
    qint64 start = 0;
    qint64 length = 0;
  };
  // One range of "bytes=first-last", "bytes=first-" or "bytes=-suffix";
  // anything else (several ranges, other units, nonsense) is answered whole,
  // as a server may.
  static Range RangeOf(const QByteArray& header, qint64 size);

  // `path` is a file inside the served folder (the caller checked that);
  // 404 when it is not a plain readable file.
  void Respond(const QString& path, const QHttpServerRequest& request, QHttpServerResponder&& responder);
  int UnderWay(const QString& address) const { return m_underWay.value(address); }

 private:
  QHash<QString, int> m_underWay;
};
