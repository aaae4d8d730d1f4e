// Client bytes into the gateway's message parser, as a connection would feed them.
#include "GatewayClientParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::size_t offset = 0;
    while (offset < size) {
        std::size_t used = 0;
        GatewayClientMessage message;
        if (GatewayClientParser::Parse(data + offset, size - offset, &used, &message) != 0)
            break;
        offset += used;
    }
    return 0;
}
