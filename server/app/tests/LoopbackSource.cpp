/*
 * Gives tests plain TCP connections to a server on the loopback interface, with a source address
 * they choose, and just enough HTTP to read an answer. ConnectFrom opens the socket and
 * SourcedConnection owns it until destruction. The timed calls poll in short slices against a
 * steady-clock deadline, so a silent peer cannot hold a test much past its time. Exchange joins
 * the pieces: connect, send, read one answer; StatusOf then takes the code from it.
 */
#include "LoopbackSource.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
}

uint32_t LoopbackAddress(int n)
{
    // INADDR_LOOPBACK ends in 1, so 1 is taken off before n is added: n = 5 gives the address
    // ending in 5.
    return htonl(INADDR_LOOPBACK - 1 + uint32_t(n));
}

int ConnectFrom(uint32_t source, uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = source;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The source must be bound before connecting. Its port stays 0, so the system picks a free
    // one; a source of 0 skips the bind.
    if ((source != 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
        || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

SourcedConnection::SourcedConnection(uint16_t port, uint32_t source)
    : m_fd(ConnectFrom(source, port))
{
}

SourcedConnection::~SourcedConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SourcedConnection::Send(const QByteArray& data, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    qsizetype sent = 0;
    while (m_fd >= 0 && sent < data.size() && Clock::now() < deadline) {
        pollfd ready{m_fd, POLLOUT, 0};
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        // MSG_NOSIGNAL turns writing to a closed peer into an error instead of a signal that would
        // end the test process. A partial send is carried on from `sent`.
        const ssize_t n = ::send(m_fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            return false;
        }
        sent += n;
    }
    return sent == data.size();
}

QByteArray SourcedConnection::Read(int timeoutMs, bool* closed, qsizetype limit)
{
    QByteArray data;
    if (closed)
        *closed = false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_fd >= 0 && data.size() < limit && Clock::now() < deadline) {
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        char buffer[16384];
        // Never takes more than the limit still allows, so later bytes stay in the socket for the
        // next Read.
        const ssize_t n = ::recv(m_fd, buffer, size_t(std::min<qsizetype>(sizeof buffer, limit - data.size())), MSG_DONTWAIT);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // An end of stream and a receive error both count as closed; running out of time does
            // not.
            if (closed)
                *closed = true;
            break;
        }
        data.append(buffer, n);
    }
    return data;
}

QByteArray SourcedConnection::ReadHeader(int timeoutMs)
{
    QByteArray data;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!data.contains("\r\n\r\n") && Clock::now() < deadline) {
        bool closed = false;
        // A byte at a time past the header would be slow; a little at a time is enough.
        data += Read(20, &closed, 1);
        if (closed)
            break;
    }
    return data;
}

QByteArray SourcedConnection::ReadAnswer(int timeoutMs)
{
    // Up to the end of the header, then as much as its Content-Length says.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QByteArray answer;
    qsizetype headerEnd = -1;
    qint64 length = -1;
    while (Clock::now() < deadline) {
        // The header is parsed once, when its blank line first shows up. "content-length:" has 15
        // characters, and trimming drops the carriage return.
        if (headerEnd < 0 && (headerEnd = answer.indexOf("\r\n\r\n")) >= 0) {
            for (const QByteArray& line : answer.left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
        }
        if (headerEnd >= 0 && length >= 0 && answer.size() >= headerEnd + 4 + length)
            break;
        bool closed = false;
        // With the header ending at 100 and a length of 50 the answer is 154 bytes, the blank
        // line's 4 included. Without a length it reads until the peer closes or the time is up.
        const qsizetype want = headerEnd >= 0 && length >= 0 ? headerEnd + 4 + length - answer.size() : 1 << 20;
        answer += Read(20, &closed, want);
        if (closed)
            break;
    }
    return answer;
}

bool SourcedConnection::IsClosedWithin(int timeoutMs)
{
    bool closed = false;
    Read(timeoutMs, &closed);
    return closed;
}

void SourcedConnection::SetReceiveBuffer(int bytes)
{
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

QByteArray Exchange(uint16_t port, uint32_t source, const QByteArray& request, int timeoutMs)
{
    // The time applies to sending and to reading separately, so the whole may take twice as long.
    SourcedConnection connection(port, source);
    if (!connection.IsOpen() || !connection.Send(request, timeoutMs))
        return {};
    return connection.ReadAnswer(timeoutMs);
}

int StatusOf(const QByteArray& answer)
{
    // The code follows the 9 characters of "HTTP/1.1 "; text that is no number also gives 0.
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}
