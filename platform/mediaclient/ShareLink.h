#pragma once
// One share link: a TCP connection to the meeting server's sharing relay,
// opened with the hello that carries a ticket (sharinghost/host/wire/
// ShareLinkHello.h). Sends may come from several threads; one thread
// receives, and Cancel wakes it from any thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class ShareLink {
public:
    ShareLink();
    ~ShareLink();
    ShareLink(const ShareLink&) = delete;
    ShareLink& operator=(const ShareLink&) = delete;

    // Connects to host:port (a name or an address), says the hello and waits
    // for the relay's answer; true when it accepted. Bounded by timeoutMs.
    bool Open(const std::string& host, uint16_t port, uint8_t role, const std::string& ticket, int timeoutMs,
              std::string* error);
    // The whole of the bytes, or false (the link is broken or closed).
    bool SendAll(const void* bytes, size_t length);
    // The link takes bytes now without waiting.
    bool WritableNow() const;
    // Bytes that arrived (> 0), 0 when the relay ended the link, -1 when
    // cancelled or broken.
    long Receive(void* buffer, size_t size);
    // Wakes a Receive under way; every later Receive returns -1 at once.
    void Cancel();

private:
    int m_fd = -1;
    int m_cancelFd = -1;
    std::mutex m_sendMutex;
};
