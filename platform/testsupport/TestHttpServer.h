#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for tests, run in-process.
//
//   TestHttpServer server;
//   server.Route("/amfphp/json.php/Meeting.Get", [](const HttpRequest& r) {
//       return HttpReply::Json("{\"a\":1}");
//   });
//   ASSERT_TRUE(server.Start());
//   ... curl server.Url("/amfphp/json.php/Meeting.Get") ...
//   server.Requests()  // every request as the server received it
//
// Every connection gets its own thread and one request/reply (Connection: close).
// Routes match the path without its query; an unknown path gives 404. A reply
// can be delayed, stalled part-way, sent chunked or without a length, so that
// time-outs and odd framings can be tested. Stop() (or the destructor) closes
// every connection and ends every delay at once.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpRequest
{
    std::string method;
    std::string target; // as sent: path and query (absolute form when sent to a proxy)
    std::string path;   // without scheme, host and query
    std::string query;  // after '?', empty when none
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;   // de-chunked when it came chunked

    // First header of that name (case-insensitive), empty when absent.
    std::string Header(const std::string& name) const;
};

struct HttpReply
{
    enum class Framing { ContentLength, Chunked, UntilClose };

    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers; // beside Content-Type
    std::string contentType = "text/plain";
    std::string body;
    Framing framing = Framing::ContentLength;
    int delayMs = 0;                  // wait before anything is sent
    size_t stallAfterBytes = SIZE_MAX; // send this much of the body, then...
    int stallMs = 0;                  // ...wait this long before the rest

    static HttpReply Json(std::string body, int status = 200);
    static HttpReply Text(std::string body, int status = 200);
    static HttpReply Redirect(std::string location, int status = 302);
};

class TestHttpServer
{
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Routes may be added before or after Start. Handlers run on connection
    // threads, several at once.
    void Route(const std::string& path, Handler handler);
    void Route(const std::string& path, HttpReply reply);

    // Listens on a free port of 127.0.0.1. False when no port could be bound.
    bool Start();
    void Stop();

    uint16_t Port() const { return m_port; }
    std::string BaseUrl() const; // "http://127.0.0.1:<port>"
    std::string Url(const std::string& path) const { return BaseUrl() + path; }

    std::vector<HttpRequest> Requests() const;
    std::optional<HttpRequest> LastRequest(const std::string& path) const;
    size_t RequestCount(const std::string& path) const;
    void ClearRequests();

private:
    struct Connection;

    void AcceptLoop();
    void Serve(int fd);
    bool SendReply(int fd, const HttpReply& reply);
    bool Pause(int ms); // false when Stop() cut it short
    Handler FindHandler(const std::string& path) const;

    uint16_t m_port = 0;
    int m_listenFd = -1;
    bool m_stopping = false;
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    std::condition_variable m_stopSignal;
    std::map<std::string, Handler> m_routes;
    std::vector<HttpRequest> m_requests;
    std::vector<std::thread> m_workers;
    std::vector<int> m_openFds;
};
