#pragma once
// The desktop's proxy as the environment names it (http_proxy, https_proxy,
// all_proxy, or their upper-case forms), in the form the network settings
// dialog and SetProxy take.

#include <optional>
#include <string>

struct SystemProxy {
    int kind = 0; // RtmpProxyKind: 5 HTTP CONNECT, 4 SOCKS5
    std::string host;
    std::string port; // decimal text
    std::string user;
    std::string password;

    // The first usable setting of the environment, or nothing.
    static std::optional<SystemProxy> FromEnvironment();
    // "[scheme://][user[:password]@]host[:port][/]"; nothing for an empty or
    // malformed text or an unknown scheme. Without a port: 1080, as libcurl.
    static std::optional<SystemProxy> Parse(const std::string& text);
};
