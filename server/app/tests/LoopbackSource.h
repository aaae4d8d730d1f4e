#pragma once
// Connections from a chosen loopback address (127.0.0.x), so that a test can
// play callers of several addresses against one meetingd on 127.0.0.1.

#include <QByteArray>

#include <cstdint>

// 127.0.0.n in network order.
uint32_t LoopbackAddress(int n);

// A connected TCP socket from `source` (network order; 0: any) to 127.0.0.1:port; -1 on failure.
int ConnectFrom(uint32_t source, uint16_t port);

// A plain TCP connection from a loopback address, closed with the object.
class SourcedConnection {
public:
    SourcedConnection(uint16_t port, uint32_t source = 0);
    ~SourcedConnection();
    SourcedConnection(const SourcedConnection&) = delete;
    SourcedConnection& operator=(const SourcedConnection&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Sends what fits within the time; false once the peer is gone.
    bool Send(const QByteArray& data, int timeoutMs = 2000);
    // Reads what arrives within the time (at most `limit` bytes); *closed tells whether the peer ended.
    QByteArray Read(int timeoutMs, bool* closed = nullptr, qsizetype limit = 1 << 30);
    // Reads until the header of an answer is whole (or the time is up).
    QByteArray ReadHeader(int timeoutMs);
    // Reads one whole answer (its header and the body its Content-Length names).
    QByteArray ReadAnswer(int timeoutMs);
    bool IsClosedWithin(int timeoutMs);
    // Shrinks the receive buffer: a slow reader.
    void SetReceiveBuffer(int bytes);

private:
    int m_fd = -1;
};

// One request on a fresh connection from `source`; what came back within the time.
QByteArray Exchange(uint16_t port, uint32_t source, const QByteArray& request, int timeoutMs = 5000);
// The status code of an answer, 0 for none.
int StatusOf(const QByteArray& answer);
