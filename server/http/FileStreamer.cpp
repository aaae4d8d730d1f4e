#include "FileStreamer.h"

#include <QTcpSocket>

#include <utility>

void FileStreamer::Start(QTcpSocket* socket, const QByteArray& header, std::unique_ptr<QFile> file, qint64 offset,
                         qint64 length, std::function<void()> finished) {
  if (!file->seek(offset)) length = 0;
  // The answer is all this connection says from here on: nobody reads a
  // request sent behind this one (the answer closes the connection).
  QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
  socket->write(header);
  auto* streamer = new FileStreamer(socket, std::move(file), length, std::move(finished));
  streamer->Pump();
}

FileStreamer::FileStreamer(QTcpSocket* socket, std::unique_ptr<QFile> file, qint64 length, std::function<void()> finished)
    : QObject(socket), m_socket(socket), m_file(std::move(file)), m_left(length), m_finished(std::move(finished)) {
  connect(socket, &QTcpSocket::bytesWritten, this, &FileStreamer::Pump);
  connect(socket, &QTcpSocket::disconnected, this, &FileStreamer::Finish);
}

FileStreamer::~FileStreamer() {
  // Gone with its socket (the peer hung up, the server stopped).
  if (m_finished) std::exchange(m_finished, nullptr)();
}

void FileStreamer::Pump() {
  if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) return Finish();
  // Another piece only once the one before has (nearly) gone out.
  while (m_left > 0 && m_socket->bytesToWrite() < kPiece) {
    const QByteArray piece = m_file->read(std::min(m_left, kPiece));
    if (piece.isEmpty()) {
      // The file shrank under us: the answer cannot be completed.
      m_socket->abort();
      return Finish();
    }
    m_left -= piece.size();
    m_socket->write(piece);
  }
  if (m_left == 0) {
    // Closed once what is buffered has gone out.
    m_socket->disconnectFromHost();
    Finish();
  }
}

void FileStreamer::Finish() {
  if (!m_file) return;
  m_file.reset();
  if (m_finished) std::exchange(m_finished, nullptr)();
  if (m_socket) m_socket->disconnect(this);
  deleteLater();
}
