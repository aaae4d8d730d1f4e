#include "CurlOptions.h"

#include <mutex>

CurlHandle NewCurlHandle()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return CurlHandle(curl_easy_init());
}

void ApplyProxyOptions(CURL* handle, const WebProxySettings& proxy)
{
    if (proxy.mode != 1 && proxy.mode != 2) {
        // An empty proxy means none, whatever the environment says.
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        return;
    }
    const std::string address = proxy.host + ":" + proxy.port;
    curl_easy_setopt(handle, CURLOPT_PROXY, address.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXYTYPE,
                     static_cast<long>(proxy.mode == 1 ? CURLPROXY_HTTP : CURLPROXY_SOCKS5));
    if (!proxy.user.empty()) {
        // Separate options, so that a colon in either part is kept.
        curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
    }
}

namespace {

// The stall limit only watches a running transfer; reaching the server (or
// through the proxy) has its own bound.
constexpr long kConnectTimeoutMs = 15000;

} // namespace

void ApplyTransportOptions(CURL* handle, long timeoutMs, long lowSpeedSeconds)
{
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, lowSpeedSeconds > 0 ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
}

bool HasSuccessStatus(CURL* handle)
{
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 300;
}

size_t AppendToString(char* data, size_t size, size_t count, void* text)
{
    if (data == nullptr)
        return 0;
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}
