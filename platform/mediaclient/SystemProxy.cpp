/*
 * Turns the proxy settings found in the environment into a kind, host, port and login.
 * FromEnvironment hands the text of each variable that is set to Parse, which peels it from the
 * outside in: blanks, scheme, path, login, then host and port. The steps shorten one string_view
 * into the caller's text, so their order matters. A scheme, host or port that does not fit makes
 * the whole setting count as absent.
 */
#include "SystemProxy.h"

#include "RtmpClient.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace {

struct SchemeKind {
    std::string_view scheme;
    int kind;
};

// socks4 cannot carry a password or a name lookup the way we need: not used.
constexpr std::array<SchemeKind, 6> kSchemes{{
    {"http", RTMP_PROXY_HTTP},
    {"https", RTMP_PROXY_HTTP},
    {"socks5", RTMP_PROXY_SOCKS5},
    {"socks5h", RTMP_PROXY_SOCKS5},
    {"socks", RTMP_PROXY_SOCKS5},
    {"", RTMP_PROXY_HTTP},
}};

// Looked at in this order; the first one that parses wins.
constexpr std::array<const char*, 6> kVariables{"http_proxy", "HTTP_PROXY", "https_proxy",
                                                "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};

// Turns %XX into one byte. A percent sign without two hex digits after it is kept as it stands, so
// bad input is not an error: "p%40s" gives "p@s", while "50%" stays "50%".
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The colon is let through for IPv6 addresses, which reach this check with their brackets taken
// off.
bool IsHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':';
}

} // namespace

std::optional<SystemProxy> SystemProxy::Parse(const std::string& text) {
    std::string_view rest(text);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    if (rest.empty()) return std::nullopt;

    std::string scheme;
    if (const size_t at = rest.find("://"); at != std::string_view::npos) {
        scheme.assign(rest.substr(0, at));
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        rest.remove_prefix(at + 3);
    }
    const auto known = std::find_if(kSchemes.begin(), kSchemes.end(),
                                    [&](const SchemeKind& s) { return s.scheme == scheme; });
    if (known == kSchemes.end()) return std::nullopt;

    // The path goes before the login is split off, so a slash inside a password has to be written
    // %2F to survive.
    if (const size_t slash = rest.find('/'); slash != std::string_view::npos) rest = rest.substr(0, slash);

    SystemProxy proxy;
    proxy.kind = known->kind;
    // The last '@' ends the login, so a raw '@' in a password still parses. Splitting at the first
    // ':' comes before decoding, which lets an encoded %3A stay part of the user name.
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
        const std::string_view credentials = rest.substr(0, at);
        const size_t colon = credentials.find(':');
        proxy.user = PercentDecode(credentials.substr(0, colon));
        if (colon != std::string_view::npos) proxy.password = PercentDecode(credentials.substr(colon + 1));
        rest.remove_prefix(at + 1);
    }

    std::string_view host = rest;
    std::string_view port;
    // "[::1]:8080" gives host "::1" and port "8080"; the brackets keep the address's own colons
    // from being taken for the port separator.
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = rest.substr(1, close - 1);
        std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else if (const size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostCharacter)) return std::nullopt;
    if (port.empty()) {
        proxy.port = "1080";
    } else {
        // At most five digits keeps stoi within int. Going through the number also drops leading
        // zeros, so "00080" becomes "80".
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int number = std::stoi(std::string(port));
        if (number < 1 || number > 65535) return std::nullopt;
        proxy.port = std::to_string(number);
    }
    proxy.host.assign(host);
    return proxy;
}

std::optional<SystemProxy> SystemProxy::FromEnvironment() {
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        if (value == nullptr) continue;
        if (auto proxy = Parse(value)) return proxy;
    }
    return std::nullopt;
}
