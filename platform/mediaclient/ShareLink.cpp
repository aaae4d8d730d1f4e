/*
 * Carries a byte stream to and from the sharing server over one TCP socket. Open connects, sends a
 * hello built from the role and ticket, and waits for a single answer byte; after that SendAll and
 * Receive move raw bytes. An eventfd is polled beside the socket, so Cancel can wake a thread
 * waiting in Open for the answer or in Receive. Sends take a lock, while Receive and Cancel do
 * not, so neither has to wait for a send in progress.
 */
#include "ShareLink.h"

#include "ShareLinkHello.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int Remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped at 0 because poll takes a negative timeout as waiting without end.
    return left < 0 ? 0 : int(left);
}

// Connects without blocking past the deadline; the socket stays blocking afterwards.
int ConnectBounded(const std::string& host, uint16_t port, Clock::time_point deadline, std::string* error)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
        *error = "cannot resolve the sharing server " + host;
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        // A non-blocking connect normally reports EINPROGRESS; the poll below waits for its
        // outcome.
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            close(fd);
            fd = -1;
            continue;
        }
        pollfd p {fd, POLLOUT, 0};
        int soError = 0;
        socklen_t length = sizeof soError;
        // A failed connect also wakes the poll, so SO_ERROR tells whether the socket really
        // connected.
        if (poll(&p, 1, Remaining(deadline)) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) != 0
            || soError != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        *error = "cannot reach the sharing server " + host + ":" + std::to_string(port);
        return -1;
    }
    // SendAll counts on blocking sends: it would take EAGAIN from a full buffer as a lost link.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int one = 1;
    // Updates are many small messages; the viewer waits for each.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

ShareLink::ShareLink() : m_cancelFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ShareLink::~ShareLink()
{
    if (m_fd >= 0)
        close(m_fd);
    if (m_cancelFd >= 0)
        close(m_cancelFd);
}

bool ShareLink::Open(const std::string& host, uint16_t port, uint8_t role, const std::string& ticket, int timeoutMs,
                     std::string* error)
{
    // One deadline covers both waits: with 10000 ms, a connect that takes 3000 leaves 7000 for the
    // answer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string hello = ShareLinkHello::Build(role, ticket);
    if (hello.empty()) {
        *error = "no ticket for the share link";
        return false;
    }
    m_fd = ConnectBounded(host, port, deadline, error);
    if (m_fd < 0)
        return false;
    if (!SendAll(hello.data(), hello.size())) {
        *error = "the sharing server closed the link";
        return false;
    }
    pollfd p[2] = {{m_fd, POLLIN, 0}, {m_cancelFd, POLLIN, 0}};
    if (poll(p, 2, Remaining(deadline)) <= 0 || (p[1].revents & POLLIN) != 0) {
        *error = "no answer from the sharing server";
        return false;
    }
    // Stays 255 when the link ends before an answer, and the error text then shows that number.
    unsigned char answer = 0xFF;
    if (recv(m_fd, &answer, 1, 0) != 1 || answer != ShareLinkHello::kAccepted) {
        *error = "the sharing server refused the link (" + std::to_string(int(answer)) + ")";
        return false;
    }
    return true;
}

bool ShareLink::SendAll(const void* bytes, size_t length)
{
    // Held for the whole message, so the pieces of two threads' messages cannot mix when send
    // takes only part of one.
    std::lock_guard lock(m_sendMutex);
    if (m_fd < 0)
        return false;
    const auto* p = static_cast<const char*>(bytes);
    while (length > 0) {
        // Without MSG_NOSIGNAL, writing to a closed link would raise SIGPIPE, which by default
        // ends the process.
        const ssize_t n = send(m_fd, p, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        length -= size_t(n);
    }
    return true;
}

bool ShareLink::WritableNow() const
{
    if (m_fd < 0)
        return false;
    pollfd p {m_fd, POLLOUT, 0};
    // The zero timeout makes this a pure check. True means some room in the send buffer, so a
    // large SendAll may still block.
    return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
}

long ShareLink::Receive(void* buffer, size_t size)
{
    if (m_fd < 0)
        return -1;
    for (;;) {
        // Were the eventfd not created, its descriptor would be -1, which poll ignores.
        pollfd p[2] = {{m_fd, POLLIN, 0}, {m_cancelFd, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // Cancelling wins over data that is already waiting.
        if ((p[1].revents & POLLIN) != 0)
            return -1;
        const ssize_t n = recv(m_fd, buffer, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the server closed its side in order; -1 means an error or a cancel.
        return n < 0 ? -1 : long(n);
    }
}

void ShareLink::Cancel()
{
    // The eventfd is not read back here, so it stays readable and later Receive calls end at once
    // too.
    if (m_cancelFd >= 0)
        eventfd_write(m_cancelFd, 1);
    // Not under the send lock: a send stuck on a relay that stopped reading
    // is what the shutdown ends.
    if (m_fd >= 0)
        shutdown(m_fd, SHUT_RDWR);
}
