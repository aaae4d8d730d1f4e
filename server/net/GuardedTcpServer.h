#pragma once

#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <cstddef>

#include "AddressLogLimiter.h"

class QTcpSocket;

// A listening socket that caps its connections in total and per peer address,
// refusing the rest at once with a (rate-limited) log line, and that keeps
// serving when the process runs out of descriptors: Qt's own server stops
// accepting for good at the first EMFILE. Here a spare descriptor is given up
// to accept and close the waiting peers, accepting pauses briefly instead of
// spinning, and the log says so once.
class GuardedTcpServer : public QTcpServer {
  Q_OBJECT

 public:
  struct Limits {
    size_t maxConnections = 4000;
    size_t maxPerAddress = 1000;
  };

  // `name` starts its log lines ("web", "media").
  GuardedTcpServer(QString name, const Limits& limits, QObject* parent = nullptr);
  ~GuardedTcpServer() override;

  size_t OpenCount() const { return m_open; }

 protected:
  void incomingConnection(qintptr descriptor) override;
  // Each admitted socket before the server's user takes it; watchers that
  // must see its data before anybody else connect here.
  virtual void Adopt(QTcpSocket* socket);

 private:
  void OnAcceptError(QAbstractSocket::SocketError error);
  void Release(const QString& address);

  QString m_name;
  Limits m_limits;
  size_t m_open = 0;
  QHash<QString, size_t> m_perAddress;
  AddressLogLimiter m_refusals{std::chrono::seconds(10)};
  int m_spare = -1;
  bool m_toldExhausted = false;
  QTimer m_resume;
};
