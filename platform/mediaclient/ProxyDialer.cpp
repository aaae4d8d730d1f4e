/*
 * Opens a TCP connection to a host, directly or through a SOCKS5 or HTTP CONNECT proxy, and
 * returns a socket on which the peer's own bytes come next. Dial sets one deadline for the whole
 * attempt; name lookup, connecting and the proxy exchange all draw on it. The socket is
 * non-blocking during that time, and Wait is where the code pauses for it, watching the deadline
 * and the cancel descriptor as well. Failures leave their text in m_error, and Dial hands back -1.
 */
#include "ProxyDialer.h"

#include "RtmpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A steady clock, so setting the system time neither shortens nor extends a running deadline.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Texts that go into a proxy request line or header must not be able to add lines.
bool IsPlainText(const std::string& text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
    // negative, count as below 0x20 and be rejected.
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Three bytes make 24 bits, read as four 6-bit indexes into the alphabet: "Man" gives 19, 22, 5,
// 46, which is "TWFu". The casts to uint8_t keep bytes from 0x80 up from spreading sign bits over
// their neighbours.
std::string Base64(const std::string& in) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], kAlphabet[n & 63]};
    }
    // One or two bytes are left over; missing bits are zero and "=" fills up to four characters:
    // "M" gives "TQ==", "Ma" gives "TWE=".
    if (i + 1 == in.size()) {
        const uint32_t n = uint8_t(in[i]) << 16;
        out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
    }
    return out;
}

// SOCKS5 reply codes (RFC 1928, 6).
constexpr const char* kSocksReplies[] = {
    "succeeded",          "general SOCKS server failure", "connection not allowed by ruleset",
    "network unreachable", "host unreachable",            "connection refused",
    "TTL expired",         "command not supported",       "address type not supported",
};

constexpr size_t kMaxHttpReplyHeader = 16 * 1024;

} // namespace

// Shared by Resolve and its lookup thread, each holding a shared_ptr, so it outlives whichever
// ends first. The mutex guards the fields, and `abandoned` decides who must free the result.
struct ProxyDialer::PendingLookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    int status = 0;
    addrinfo* result = nullptr;
};

// Closes the socket if there is one and returns -1, so callers can return it directly. An error
// already noted is kept because it is closer to the cause: "cancelled" is not replaced by "cannot
// connect to ...".
int ProxyDialer::Fail(int fd, const std::string& why) {
    if (fd >= 0) close(fd);
    if (m_error.empty()) m_error = why;
    return -1;
}

// Returns 1 when the socket has an event, 0 when the deadline has passed, and -1 on cancel or a
// poll error. Only -1 sets m_error; on 0 the caller words the timeout.
int ProxyDialer::Wait(int fd, short events) {
    for (;;) {
        const long long left = m_deadlineMs - NowMs();
        if (left <= 0) return 0;
        pollfd p[2] = {{fd, events, 0}, {m_cancelFd, POLLIN, 0}};
        // Each poll lasts at most a second, which also keeps the value within int; the loop then
        // works out the remaining time again.
        const int ready = poll(p, m_cancelFd >= 0 ? 2 : 1, int(std::min<long long>(left, 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            m_error = std::string("poll failed: ") + std::strerror(errno);
            return -1;
        }
        // Checked before the socket, so a cancel wins when both are ready. The descriptor is not
        // read here, so this code leaves its signal pending.
        if (m_cancelFd >= 0 && (p[1].revents & POLLIN)) {
            m_cancelled = true;
            m_error = "cancelled";
            return -1;
        }
        // POLLERR and POLLHUP count as ready too; the caller's next call on the socket then finds
        // out what happened.
        if (p[0].revents != 0) return 1;
    }
}

// On 0 the caller owns the list in `found` and must free it with freeaddrinfo. A numeric address
// is parsed in the first call and needs no thread.
int ProxyDialer::Resolve(const std::string& host, uint16_t port, addrinfo** found) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    const std::string service = std::to_string(port);
    hints.ai_flags = AI_NUMERICHOST;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, found) == 0) return 0;
    hints.ai_flags = 0;

    // A name lookup blocks in getaddrinfo for as long as the resolver likes:
    // it runs on a thread of its own, and we stop waiting for it when the time
    // is up or the attempt is cancelled (the thread then frees its result).
    auto lookup = std::make_shared<PendingLookup>();
    std::thread([lookup, host, service, hints] {
        addrinfo* result = nullptr;
        const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
        std::lock_guard<std::mutex> lock(lookup->mutex);
        // Nobody will collect the result once the waiter has left. Both sides look at the flag
        // under the mutex, so the list is either handed over or freed here.
        if (lookup->abandoned) {
            if (result != nullptr) freeaddrinfo(result);
        } else {
            lookup->status = status;
            lookup->result = result;
        }
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(lookup->mutex);
    while (!lookup->finished) {
        pollfd cancel{m_cancelFd, POLLIN, 0};
        const bool cancelled = m_cancelFd >= 0 && poll(&cancel, 1, 0) == 1;
        if (cancelled || NowMs() >= m_deadlineMs) {
            lookup->abandoned = true;
            m_cancelled = cancelled;
            m_error = cancelled ? "cancelled" : "name lookup of " + host + " timed out";
            return -1;
        }
        // The cancel descriptor cannot wake a condition variable, so the wait runs in 20 ms slices
        // with cancel and deadline checked between them. The lock is released during each slice,
        // which lets the lookup thread store its result.
        lookup->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (lookup->status != 0) {
        m_error = "cannot resolve " + host + ": " + gai_strerror(lookup->status);
        return -1;
    }
    *found = lookup->result;
    return 0;
}

// Tries the resolved addresses in order until one connects; a cancel ends the loop. The returned
// socket is still non-blocking, as the proxy exchange needs it.
int ProxyDialer::ConnectTcp(const std::string& host, uint16_t port) {
    addrinfo* found = nullptr;
    if (Resolve(host, port, &found) != 0) return -1;
    int fd = -1;
    std::string lastError;
    for (addrinfo* a = found; a != nullptr && fd < 0 && !m_cancelled; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int result = connect(fd, a->ai_addr, a->ai_addrlen);
        if (result < 0 && errno == EINPROGRESS) {
            const int waited = Wait(fd, POLLOUT);
            int soError = 0;
            socklen_t length = sizeof soError;
            // A socket also turns writable when its connect has failed, so SO_ERROR has to confirm
            // success; a refused connection shows up here as ECONNREFUSED.
            if (waited == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0)
                result = 0;
            else
                lastError = waited == 0 ? "connection timed out" : (soError != 0 ? std::strerror(soError) : m_error);
        } else if (result < 0) {
            lastError = std::strerror(errno);
        }
        if (result < 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) return Fail(-1, "cannot connect to " + host + ":" + std::to_string(port) + ": " + lastError);
    return fd;
}

// send may take only part of the data: if 60 of 100 bytes go out, the next pass starts at byte 60.
// MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could end the
// process.
bool ProxyDialer::SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int ready = Wait(fd, POLLOUT);
        if (ready <= 0) return (ready == 0 ? (m_error = "proxy exchange timed out", false) : false);
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return (m_error = std::string("send to the proxy failed: ") + std::strerror(errno), false);
        sent += size_t(n);
    }
    return true;
}

// Asks for no more than `size` bytes, so anything after a proxy reply stays in the socket for the
// RTMP handshake.
bool ProxyDialer::ReceiveExact(int fd, char* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const int ready = Wait(fd, POLLIN);
        if (ready <= 0) return (ready == 0 ? (m_error = "proxy exchange timed out", false) : false);
        const ssize_t n = recv(fd, buffer + got, size - got, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return (m_error = "the proxy closed the connection", false);
        got += size_t(n);
    }
    return true;
}

// Runs greeting, optional login, connect request and reply in that fixed order. The 255-byte
// limits come from the protocol, which sends each length in a single byte.
bool ProxyDialer::Socks5(int fd, const std::string& host, uint16_t port, const ProxyEndpoint& proxy) {
    const bool withPassword = !proxy.user.empty();
    if (host.size() > 255 || proxy.user.size() > 255 || proxy.password.size() > 255)
        return (m_error = "SOCKS5 names and passwords are limited to 255 bytes", false);
    // Version 5, the number of methods, then the methods: 0 is no authentication, 2 is user name
    // and password. The explicit lengths are needed because a plain C string would end at the zero
    // byte.
    std::string greeting = withPassword ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
    if (!SendAll(fd, greeting)) return false;
    char choice[2];
    if (!ReceiveExact(fd, choice, 2)) return false;
    if (choice[0] != 0x05) return (m_error = "not a SOCKS5 proxy", false);
    // The proxy picks the method, so it may choose 0 even when a password was offered; the login
    // is then skipped. Choosing 2 without a user name to send falls through to the error below.
    if (uint8_t(choice[1]) == 0x02 && withPassword) {
        std::string login{char(0x01), char(proxy.user.size())};
        login += proxy.user;
        login += char(proxy.password.size());
        login += proxy.password;
        char status[2];
        if (!SendAll(fd, login) || !ReceiveExact(fd, status, 2)) return false;
        if (status[1] != 0x00) return (m_error = "the SOCKS5 proxy refused the user name or password", false);
    } else if (uint8_t(choice[1]) != 0x00) {
        return (m_error = withPassword ? "the SOCKS5 proxy accepts no offered authentication"
                                       : "the SOCKS5 proxy requires a user name and password",
                false);
    }

    std::string request("\x05\x01\x00", 3);
    in_addr v4{};
    in6_addr v6{};
    // Numeric addresses go out in binary, 4 or 16 bytes. Any other host goes as a length byte and
    // the name, so the proxy resolves it and no local lookup of the target is made.
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        request += char(0x01);
        request.append(reinterpret_cast<const char*>(&v4), 4);
    } else if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        request += char(0x04);
        request.append(reinterpret_cast<const char*>(&v6), 16);
    } else {
        request += char(0x03);
        request += char(host.size());
        request += host;
    }
    // High byte first: port 1935 is 0x078F and goes out as 07 8F.
    request += {char(port >> 8), char(port & 0xFF)};
    if (!SendAll(fd, request)) return false;

    char head[4];
    if (!ReceiveExact(fd, head, 4)) return false;
    if (head[0] != 0x05) return (m_error = "malformed SOCKS5 reply", false);
    const uint8_t code = uint8_t(head[1]);
    if (code != 0x00) {
        // The table covers codes 0 to 8; the bounds check keeps a higher code from reading past
        // its end.
        const char* why = code < std::size(kSocksReplies) ? kSocksReplies[code] : "unknown failure";
        return (m_error = std::string("the SOCKS5 proxy could not connect: ") + why, false);
    }
    // The bound address that follows is of no use to us, but must be consumed.
    size_t rest = 0;
    switch (uint8_t(head[3])) {
    case 0x01: rest = 4 + 2; break;
    case 0x04: rest = 16 + 2; break;
    case 0x03: {
        char length;
        if (!ReceiveExact(fd, &length, 1)) return false;
        rest = uint8_t(length) + 2;
        break;
    }
    default: return (m_error = "malformed SOCKS5 reply", false);
    }
    // Large enough for the longest case, a 255-byte name plus 2 port bytes, 257 in all. Bytes left
    // unread here would be taken for the start of the RTMP peer's answer.
    char bound[257 + 2];
    return ReceiveExact(fd, bound, rest);
}

// The host must not hold a space either, since spaces separate the parts of the request line.
bool ProxyDialer::HttpConnect(int fd, const std::string& host, uint16_t port, const ProxyEndpoint& proxy) {
    if (!IsPlainText(host) || !IsPlainText(proxy.user) || !IsPlainText(proxy.password) ||
        host.find(' ') != std::string::npos)
        return (m_error = "proxy settings hold control characters", false);
    // An IPv6 literal has colons of its own, so brackets set it apart from the port, as in
    // "[::1]:1935".
    const std::string authority =
        (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
    std::string request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (!proxy.user.empty())
        request += "Proxy-Authorization: Basic " + Base64(proxy.user + ":" + proxy.password) + "\r\n";
    request += "\r\n";
    if (!SendAll(fd, request)) return false;

    // Byte by byte: whatever follows the header belongs to the RTMP peer.
    std::string reply;
    // The size test comes first because size() - 4 would wrap around on a shorter reply. The
    // length limit stops a proxy that never sends the blank line.
    while (reply.size() < 4 || reply.compare(reply.size() - 4, 4, "\r\n\r\n") != 0) {
        if (reply.size() >= kMaxHttpReplyHeader) return (m_error = "the proxy's reply header is too long", false);
        char c;
        if (!ReceiveExact(fd, &c, 1)) return false;
        reply += c;
    }
    const std::string statusLine = reply.substr(0, reply.find("\r\n"));
    const size_t space = statusLine.find(' ');
    if (statusLine.compare(0, 5, "HTTP/") != 0 || space == std::string::npos)
        return (m_error = "malformed reply from the HTTP proxy", false);
    // "HTTP/1.1 200 OK" yields "200"; any three-character status starting with 2 means the tunnel
    // is open.
    const std::string status = statusLine.substr(space + 1, 3);
    if (status.size() == 3 && status[0] == '2') return true;
    if (status == "407" || status == "401")
        return (m_error = "the HTTP proxy refused the user name or password: " + statusLine, false);
    return (m_error = "the HTTP proxy refused the tunnel: " + statusLine, false);
}

// Returns a connected, blocking socket that the caller must close, or -1. A timeout of zero or
// less counts as 1 ms. Any kind other than SOCKS5 and HTTP connects straight to the host and
// ignores the other proxy fields.
int ProxyDialer::Dial(const std::string& host, uint16_t port, const ProxyEndpoint& proxy, int timeoutMs) {
    m_error.clear();
    m_cancelled = false;
    m_deadlineMs = NowMs() + std::max(timeoutMs, 1);
    const bool viaProxy = proxy.kind == RTMP_PROXY_SOCKS5 || proxy.kind == RTMP_PROXY_HTTP;
    if (viaProxy && (proxy.host.empty() || proxy.port <= 0 || proxy.port > 65535))
        return Fail(-1, "incomplete proxy settings");
    const int fd = viaProxy ? ConnectTcp(proxy.host, uint16_t(proxy.port)) : ConnectTcp(host, port);
    if (fd < 0) return -1;
    if (viaProxy) {
        const bool ok = proxy.kind == RTMP_PROXY_SOCKS5 ? Socks5(fd, host, port, proxy) : HttpConnect(fd, host, port, proxy);
        // Closes the socket; the exchange has already put its reason into m_error.
        if (!ok) return Fail(fd, m_error);
    }
    // Non-blocking mode was needed only for the timed waits, so the caller gets the socket back
    // without it.
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Gives the numeric address of the other end of the socket, which is the proxy when one was used.
// The result is empty when getpeername fails or the family is neither IPv4 nor IPv6, because the
// buffer starts zeroed.
std::string ProxyDialer::PeerAddress(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
    return text;
}
