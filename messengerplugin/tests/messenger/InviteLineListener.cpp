/*
 * Listens on a local socket and turns what each connection sends into trimmed lines, which are
 * stored and then announced.
 */
#include "InviteLineListener.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

InviteLineListener::InviteLineListener(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
}

bool InviteLineListener::Listen()
{
    const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(QStringLiteral("tessaly-messenger"));
    // A socket file left by a run that crashed would make listen fail.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // An unfinished line stays in the socket's buffer until its newline comes. One
                // longer than kMaxLine is delivered as several entries.
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine(kMaxLine).trimmed();
                    m_lines.append(line);
                    Q_EMIT LineReceived(line);
                }
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}
