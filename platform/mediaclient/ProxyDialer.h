#pragma once
// Opens the TCP connection under an RTMP connection: straight to the server,
// or through a SOCKS5 proxy (RFC 1928, user and password by RFC 1929) or an
// HTTP proxy's CONNECT tunnel (Basic authentication). Every wait is bounded by
// the time-out and can be cut short from another thread through a cancel
// descriptor.

#include <cstdint>
#include <string>

struct ProxyEndpoint {
    int kind = 0; // RtmpProxyKind; anything but 4 or 5 dials directly
    std::string host;
    int port = 0;
    std::string user; // empty: no authentication
    std::string password;
};

class ProxyDialer {
public:
    // `cancelFd` becomes readable when the attempt is to be abandoned; -1 for none.
    explicit ProxyDialer(int cancelFd = -1) : m_cancelFd(cancelFd) {}

    // A connected socket (blocking mode) ready for the RTMP handshake, or -1
    // with Error() set.
    int Dial(const std::string& host, uint16_t port, const ProxyEndpoint& proxy, int timeoutMs);

    const std::string& Error() const { return m_error; }
    bool WasCancelled() const { return m_cancelled; }
    // The numeric address of the peer the socket reached (the proxy's when tunnelled).
    static std::string PeerAddress(int socket);

private:
    struct PendingLookup;

    // 0 with `found` set (freeaddrinfo is the caller's), -1 with the error set.
    int Resolve(const std::string& host, uint16_t port, struct addrinfo** found);
    int ConnectTcp(const std::string& host, uint16_t port);
    bool SendAll(int fd, const std::string& bytes);
    bool ReceiveExact(int fd, char* buffer, size_t size);
    // 1 readable/writable, 0 time-out, -1 cancelled or failed (error set).
    int Wait(int fd, short events);
    bool Socks5(int fd, const std::string& host, uint16_t port, const ProxyEndpoint& proxy);
    bool HttpConnect(int fd, const std::string& host, uint16_t port, const ProxyEndpoint& proxy);
    int Fail(int fd, const std::string& why);

    int m_cancelFd;
    long long m_deadlineMs = 0;
    std::string m_error;
    bool m_cancelled = false;
};
