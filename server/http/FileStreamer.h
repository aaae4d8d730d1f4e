#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QTcpSocket;

// Sends a stretch of a file over a web connection as the connection drains:
// a piece is read from disk only when the socket has written out the one
// before, so a download holds at most two pieces in memory whatever the
// file's size and the reader's speed. The answer's header is written first;
// once the last piece is handed over the connection is closed (the answer
// said so). Ends by itself when the peer goes; `finished` is told once,
// when no more of the file will be read.
class FileStreamer : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kPiece = 64 * 1024;

  // Takes over the socket's output from here on; deletes itself at the end.
  static void Start(QTcpSocket* socket, const QByteArray& header, std::unique_ptr<QFile> file, qint64 offset,
                    qint64 length, std::function<void()> finished);

 private:
  FileStreamer(QTcpSocket* socket, std::unique_ptr<QFile> file, qint64 length, std::function<void()> finished);
  ~FileStreamer() override;
  void Pump();
  void Finish();

  QPointer<QTcpSocket> m_socket;
  std::unique_ptr<QFile> m_file;
  qint64 m_left;
  std::function<void()> m_finished;
};
