#pragma once
// The libcurl options every web request and transfer sets for itself, so that
// nothing of an earlier request (proxy, credentials, time-out, body) carries
// over on a reused handle.

#include <curl/curl.h>

#include <memory>
#include <string>

// Proxy mode 0 none, 1 HTTP proxy, 2 SOCKS5 proxy; port as text.
struct WebProxySettings
{
    int mode = 0;
    std::string host;
    std::string port;
    std::string user;
    std::string password;
};

struct CurlHandleDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;

// curl_easy_init after the process-wide libcurl set-up, which must not race
// between threads. Null when libcurl cannot make a handle.
CurlHandle NewCurlHandle();

// Mode 1 or 2 uses the proxy (with credentials when a user is given); mode 0
// and any other value explicitly use none, also ignoring proxy variables of
// the environment.
void ApplyProxyOptions(CURL* handle, const WebProxySettings& proxy);

// Only http and https, for the address and for every redirect; no signals
// (worker threads); the given overall time-out (0: none), 15 s to connect, and
// a stall limit: less than one byte a second for lowSpeedSeconds (0: none)
// aborts the transfer.
void ApplyTransportOptions(CURL* handle, long timeoutMs, long lowSpeedSeconds);

// True when the transfer ended with a 2xx HTTP status.
bool HasSuccessStatus(CURL* handle);

// libcurl write callback appending to the std::string given as user data.
size_t AppendToString(char* data, size_t size, size_t count, void* text);
