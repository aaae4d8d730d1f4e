/*
 * Serves scripted HTTP replies on a loopback port and keeps each complete request for the test to
 * inspect. One thread accepts connections and gives each its own worker, which reads a single
 * request, runs the handler routed for its path, records the request and sends the reply, with an
 * optional delay or stall. Routes, recorded requests, open sockets, workers and the stop flag are
 * shared under m_mutex, which is not held while a handler runs or a socket is read or written.
 * Stop cuts the open connections and joins the threads, after which Start can be called again.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 256 * 1024 * 1024;

struct StatusText
{
    int status;
    const char* text;
};

constexpr StatusText kStatusTexts[] = {
    {100, "Continue"}, {200, "OK"}, {204, "No Content"}, {301, "Moved Permanently"},
    {302, "Found"}, {303, "See Other"}, {307, "Temporary Redirect"}, {400, "Bad Request"},
    {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"}, {500, "Internal Server Error"},
    {502, "Bad Gateway"}, {503, "Service Unavailable"},
};

const char* ReasonFor(int status)
{
    for (const StatusText& entry : kStatusTexts)
        if (entry.status == status)
            return entry.text;
    return "Status";
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed connection fail here instead of raising SIGPIPE,
        // which would end the test process.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool SendAll(int fd, const std::string& text)
{
    return SendAll(fd, text.data(), text.size());
}

// Reads from fd into buffer until it holds at least `wanted` bytes.
bool ReadAtLeast(int fd, std::string& buffer, size_t wanted)
{
    char chunk[16384];
    while (buffer.size() < wanted) {
        const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
        if (got <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(got));
    }
    return true;
}

// Reads until buffer contains `marker` at or after `from`; returns its position.
std::optional<size_t> ReadUntil(int fd, std::string& buffer, const std::string& marker, size_t from, size_t limit)
{
    for (;;) {
        const size_t at = buffer.find(marker, from);
        if (at != std::string::npos)
            return at;
        // Asks for just one byte more, since recv hands over whatever has arrived, up to 16384
        // bytes. The limit is checked before each read, so the buffer can pass it by up to one
        // such chunk.
        if (buffer.size() > limit || !ReadAtLeast(fd, buffer, buffer.size() + 1))
            return std::nullopt;
    }
}

// The head comes without its closing blank line, so the last header has no line break; lineEnd
// becomes npos there and ends the loop below.
bool ParseHead(const std::string& head, HttpRequest& request)
{
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos)
        return false;
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);

    std::string pathAndQuery = request.target;
    if (const size_t scheme = pathAndQuery.find("://"); scheme != std::string::npos) {
        const size_t slash = pathAndQuery.find('/', scheme + 3);
        pathAndQuery = slash == std::string::npos ? "/" : pathAndQuery.substr(slash);
    }
    const size_t question = pathAndQuery.find('?');
    request.path = pathAndQuery.substr(0, question);
    request.query = question == std::string::npos ? "" : pathAndQuery.substr(question + 1);

    while (lineEnd != std::string::npos && lineEnd + 2 < head.size()) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    return true;
}

// Reads a chunked body that starts at `at` in buffer.
bool ReadChunkedBody(int fd, std::string& buffer, size_t at, std::string& body)
{
    for (;;) {
        const auto lineEnd = ReadUntil(fd, buffer, "\r\n", at, kMaxHeaderBytes + buffer.size());
        if (!lineEnd)
            return false;
        // strtoul stops at the first character that is no hex digit, so an extension after the
        // size is ignored. For "5\r\nhello\r\n" at offset 0, size is 5, at becomes 3, ten bytes
        // must be there, and at moves on to 10.
        const size_t size = std::strtoul(buffer.substr(at, *lineEnd - at).c_str(), nullptr, 16);
        at = *lineEnd + 2;
        if (size == 0)
            return true; // trailers are not used by our clients
        if (body.size() + size > kMaxBodyBytes || !ReadAtLeast(fd, buffer, at + size + 2))
            return false;
        body.append(buffer, at, size);
        at += size + 2;
    }
}

} // namespace

std::string HttpRequest::Header(const std::string& name) const
{
    const std::string wanted = Lower(name);
    for (const auto& [key, value] : headers)
        if (Lower(key) == wanted)
            return value;
    return {};
}

HttpReply HttpReply::Json(std::string body, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.contentType = "application/json";
    reply.body = std::move(body);
    return reply;
}

HttpReply HttpReply::Text(std::string body, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

HttpReply HttpReply::Redirect(std::string location, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

TestHttpServer::TestHttpServer() = default;

TestHttpServer::~TestHttpServer()
{
    Stop();
}

void TestHttpServer::Route(const std::string& path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(handler);
}

void TestHttpServer::Route(const std::string& path, HttpReply reply)
{
    Route(path, [reply](const HttpRequest&) { return reply; });
}

bool TestHttpServer::Start()
{
    if (m_listenFd >= 0)
        return true;
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    // The port stays 0, so the system picks a free one; getsockname then writes it into address
    // for m_port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_listenFd, 64) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    // Cleared before the thread starts, or after an earlier Stop the accept loop would return at
    // once.
    m_stopping = false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void TestHttpServer::Stop()
{
    if (m_listenFd < 0)
        return;
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Wakes workers blocked in recv or send; without this, the joins below could wait forever
        // for a silent client.
        for (int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_stopSignal.notify_all();
    // The accept thread goes first, since it is the one that adds workers; after this the list is
    // final.
    m_acceptThread.join();
    {
        std::lock_guard lock(m_mutex);
        // Moved out so that the joins run without the lock, because each worker takes m_mutex
        // itself before it ends.
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers)
        worker.join();
    ::close(m_listenFd);
    m_listenFd = -1;
}

std::string TestHttpServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::vector<HttpRequest> TestHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::optional<HttpRequest> TestHttpServer::LastRequest(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
        if (it->path == path)
            return *it;
    return std::nullopt;
}

size_t TestHttpServer::RequestCount(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_requests.begin(), m_requests.end(),
                                             [&](const HttpRequest& r) { return r.path == path; }));
}

void TestHttpServer::ClearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void TestHttpServer::AcceptLoop()
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        pollfd waiting{m_listenFd, POLLIN, 0};
        // The listening socket is not in m_openFds, so Stop does not wake this wait. The 50 ms
        // limit lets the loop see m_stopping soon after.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        // Stop may have run its shutdown pass since the check above. A connection added now would
        // be missed by it, and its worker could hold up the join.
        if (m_stopping) {
            ::close(fd);
            return;
        }
        m_openFds.push_back(fd);
        m_workers.emplace_back([this, fd] { Serve(fd); });
    }
}

// Returns a copy, so the handler runs after the lock is released and can itself call Requests or
// Route.
TestHttpServer::Handler TestHttpServer::FindHandler(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_routes.find(path);
    if (it != m_routes.end())
        return it->second;
    return [](const HttpRequest&) { return HttpReply::Text("not found", 404); };
}

bool TestHttpServer::Pause(int ms)
{
    std::unique_lock lock(m_mutex);
    // Waits on the stop signal instead of sleeping, so Stop cuts a long delay short. True means
    // the full time passed, false that the server is stopping.
    return !m_stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void TestHttpServer::Serve(int fd)
{
    std::string buffer;
    HttpRequest request;
    bool complete = false;
    if (const auto headEnd = ReadUntil(fd, buffer, "\r\n\r\n", 0, kMaxHeaderBytes);
        headEnd && ParseHead(buffer.substr(0, *headEnd), request)) {
        const size_t bodyStart = *headEnd + 4;
        // curl waits for this before sending a large body.
        if (Lower(request.Header("Expect")) == "100-continue")
            SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        if (Lower(request.Header("Transfer-Encoding")).find("chunked") != std::string::npos) {
            complete = ReadChunkedBody(fd, buffer, bodyStart, request.body);
        } else {
            // A missing Content-Length is an empty string here and gives 0, so a plain GET
            // completes with an empty body.
            const size_t length = std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10);
            complete = length <= kMaxBodyBytes && ReadAtLeast(fd, buffer, bodyStart + length);
            if (complete)
                request.body = buffer.substr(bodyStart, length);
        }
    }
    // A request that broke off or went over a limit is neither recorded nor answered; the
    // connection just closes.
    if (complete) {
        const HttpReply reply = FindHandler(request.path)(request);
        {
            // Recorded before the reply goes out, so a test that has the response already finds
            // the request in Requests.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        SendReply(fd, reply);
    }
    {
        std::lock_guard lock(m_mutex);
        // Taken off the list before close, as the system may give the same number to a new socket,
        // which Stop would then shut down by mistake.
        m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

bool TestHttpServer::SendReply(int fd, const HttpReply& reply)
{
    if (reply.delayMs > 0 && !Pause(reply.delayMs))
        return false;
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonFor(reply.status) + "\r\n";
    head += "Connection: close\r\n";
    if (!reply.contentType.empty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // With any other framing neither header is sent, and the client learns the end of the body
    // from the closing connection.
    if (reply.framing == HttpReply::Framing::ContentLength)
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    else if (reply.framing == HttpReply::Framing::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += "\r\n";
    if (!SendAll(fd, head))
        return false;

    // The body goes out in pieces so that a stall can fall in the middle.
    const auto sendBody = [&](size_t from, size_t to) {
        constexpr size_t kPiece = 64 * 1024;
        // With a body of 100000 bytes and a stall after 70000, the pieces are 65536 and 4464, then
        // 30000 after the pause. An empty range sends nothing, which matters for chunked framing,
        // where a chunk of size 0 would end the body.
        for (size_t at = from; at < to; at += kPiece) {
            const size_t size = std::min(kPiece, to - at);
            if (reply.framing == HttpReply::Framing::Chunked) {
                char sizeLine[32];
                std::snprintf(sizeLine, sizeof(sizeLine), "%zx\r\n", size);
                if (!SendAll(fd, sizeLine) || !SendAll(fd, reply.body.data() + at, size) || !SendAll(fd, "\r\n"))
                    return false;
            } else if (!SendAll(fd, reply.body.data() + at, size)) {
                return false;
            }
        }
        return true;
    };
    // SIZE_MAX means no stall: the first call then sends the whole body and the second nothing.
    // Another value beyond the body's end still stalls, after the last byte but before the closing
    // chunk.
    const size_t stallAt = std::min(reply.stallAfterBytes, reply.body.size());
    if (!sendBody(0, stallAt))
        return false;
    if (reply.stallAfterBytes != SIZE_MAX && reply.stallMs > 0 && !Pause(reply.stallMs))
        return false;
    if (!sendBody(stallAt, reply.body.size()))
        return false;
    if (reply.framing == HttpReply::Framing::Chunked)
        return SendAll(fd, "0\r\n\r\n");
    return true;
}
