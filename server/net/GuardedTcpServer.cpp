/*
 * Counts a listening server's sockets in total and per peer address and closes a new connection
 * once either cap is reached. incomingConnection raises both counts and ties Release to the
 * socket's destruction, so a closed socket still counts until it is deleted. After an accept
 * error, OnAcceptError sheds waiting peers if descriptors ran out, and in either case starts
 * m_resume, which lets Qt accept again 100 ms later.
 */
#include "GuardedTcpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int OpenSpare() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

QString PeerOf(qintptr descriptor) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // Peers whose address cannot be read all share the empty string as their key, and so one cap.
  if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  return QHostAddress(reinterpret_cast<const sockaddr*>(&address)).toString();
}

// Waiting peers taken off the queue at once when descriptors run out; more
// wait for the next round.
constexpr int kShedPerRound = 256;
}  // namespace

GuardedTcpServer::GuardedTcpServer(QString name, const Limits& limits, QObject* parent)
    : QTcpServer(parent), m_name(std::move(name)), m_limits(limits), m_spare(OpenSpare()) {
  connect(this, &QTcpServer::acceptError, this, &GuardedTcpServer::OnAcceptError);
  m_resume.setSingleShot(true);
  m_resume.setInterval(100);
  connect(&m_resume, &QTimer::timeout, this, [this] { resumeAccepting(); });
}

GuardedTcpServer::~GuardedTcpServer() {
  if (m_spare >= 0) ::close(m_spare);
}

void GuardedTcpServer::Adopt(QTcpSocket*) {}

void GuardedTcpServer::incomingConnection(qintptr descriptor) {
  const QString address = PeerOf(descriptor);
  const size_t fromAddress = m_perAddress.value(address);
  if (m_open >= m_limits.maxConnections || fromAddress >= m_limits.maxPerAddress) {
    ::close(int(descriptor));
    int suppressed = 0;
    if (m_refusals.Allow(address, &suppressed))
      qWarning("meetingd: %s: refused a connection from %s: %zu open, %zu from that address (caps %zu and %zu)%s",
               qPrintable(m_name), qPrintable(address), m_open, fromAddress, m_limits.maxConnections,
               m_limits.maxPerAddress,
               suppressed ? qPrintable(QStringLiteral("; %1 more refused since the last line").arg(suppressed)) : "");
    return;
  }
  auto* socket = new QTcpSocket;
  if (!socket->setSocketDescriptor(descriptor)) {
    ::close(int(descriptor));
    delete socket;
    return;
  }
  ++m_open;
  ++m_perAddress[address];
  // The address is captured because destroyed is emitted from the QObject destructor, when the
  // socket part is already gone and cannot be asked.
  connect(socket, &QObject::destroyed, this, [this, address] { Release(address); });
  Adopt(socket);
  addPendingConnection(socket);
}

void GuardedTcpServer::Release(const QString& address) {
  if (m_open > 0) --m_open;
  auto it = m_perAddress.find(address);
  // Erasing at zero keeps the map down to addresses with open sockets.
  if (it != m_perAddress.end() && --it.value() == 0) m_perAddress.erase(it);
}

void GuardedTcpServer::OnAcceptError(QAbstractSocket::SocketError error) {
  if (error != QAbstractSocket::SocketResourceError) {
    qWarning("meetingd: %s: accepting failed: %s", qPrintable(m_name), qPrintable(errorString()));
    m_resume.start();
    return;
  }
  if (!m_toldExhausted) {
    m_toldExhausted = true;
    qWarning("meetingd: %s: out of descriptors with %zu connections open here; new connections are closed at once "
             "until some end (said once)",
             qPrintable(m_name), m_open);
  }
  // The spare descriptor makes room to take the waiting peers off the queue
  // and close them: left there, they keep the socket ready and the loop spinning.
  if (m_spare >= 0) {
    ::close(m_spare);
    m_spare = -1;
  }
  // The bound keeps a flood from holding the event loop; usually accept4 ends the loop earlier, by
  // failing on an empty queue.
  for (int i = 0; i < kShedPerRound; ++i) {
    const int peer = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) break;
    ::close(peer);
  }
  // Only after the loop, since reopening it earlier would take back the descriptor the loop needs.
  m_spare = OpenSpare();
  // Qt paused accepting; a short pause, then try again.
  m_resume.start();
}
