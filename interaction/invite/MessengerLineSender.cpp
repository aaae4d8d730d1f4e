#include "MessengerLineSender.h"

#include "MeetingConstants.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// A local listener answers at once; these bound the UI thread's wait when
// the messenger is stuck.
constexpr int kConnectMs = 500;
constexpr int kWriteMs = 500;

} // namespace

QString MessengerLineSender::SocketPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QString::fromLatin1(kSocketName));
}

QByteArray MessengerLineSender::Line(uint32_t contactId)
{
    return QByteArray(kIpcMessageName) + ' ' + QByteArray::number(contactId) + " 0\n";
}

int MessengerLineSender::Send(const std::vector<uint32_t>& contactIds)
{
    const QString path = SocketPath();
    int written = 0;
    for (const uint32_t id : contactIds) {
        QLocalSocket socket;
        socket.connectToServer(path, QIODevice::WriteOnly);
        if (!socket.waitForConnected(kConnectMs))
            continue;
        const QByteArray line = Line(id);
        if (socket.write(line) == line.size())
            ++written;
        // Closes once the line is out.
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(kWriteMs);
    }
    return written;
}
