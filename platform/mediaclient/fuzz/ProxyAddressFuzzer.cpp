// Proxy addresses as the environment may hold them: parsing never crashes, and
// what it accepts is a usable host and port.
#include "SystemProxy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto proxy = SystemProxy::Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (proxy) {
        if (proxy->host.empty()) std::abort();
        const int port = std::atoi(proxy->port.c_str());
        if (port < 1 || port > 65535) std::abort();
        for (char c : proxy->host)
            if (static_cast<unsigned char>(c) < 0x21) std::abort();
    }
    return 0;
}
