#pragma once
// The messenger's end of the program's invitations: the lines that reach the
// socket "tessaly-messenger" in the runtime folder, in order of arrival.

#include <QByteArray>
#include <QList>
#include <QObject>

class QLocalServer;

class InviteLineListener : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxLine = 128;

    explicit InviteLineListener(QObject* parent = nullptr);
    bool Listen();
    const QList<QByteArray>& Lines() const { return m_lines; }

Q_SIGNALS:
    void LineReceived(const QByteArray& line);

private:
    QLocalServer* m_server;
    QList<QByteArray> m_lines;
};
