// A share link's first bytes from anybody: the hello with its ticket, then
// what a host or a viewer might send. Nothing may crash, read out of bounds
// or hold more than its bound.
#include "ShareHostStream.h"
#include "ShareLinkHello.h"
#include "ShareViewerStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShareLinkHello::Hello hello;
    size_t used = 0;
    const ShareLinkHello::Parse parse = ShareLinkHello::Read(data, size, &hello, &used);
    if (parse == ShareLinkHello::Parse::kComplete) {
        if (used > size || hello.ticket.empty() || hello.ticket.size() > ShareLinkHello::kMaxTicket)
            std::abort();
        if (ShareLinkHello::Build(hello.role, hello.ticket) != std::string(reinterpret_cast<const char*>(data), used))
            std::abort();
    }
    const uint8_t* rest = parse == ShareLinkHello::Parse::kComplete ? data + used : data;
    const size_t restSize = parse == ShareLinkHello::Parse::kComplete ? size - used : size;

    // The rest fed in two pieces, as it would come off a socket.
    const size_t cut = restSize / 2;
    ShareHostStream host;
    ShareViewerStream viewer;
    for (const auto& [from, length] : {std::pair{rest, cut}, std::pair{rest + cut, restSize - cut}}) {
        if (host.Feed(from, length)) {
            ShareHostStream::Message message;
            while (host.Next(&message) == ShareHostStream::kMessage) {
                if (message.length == 0)
                    std::abort();
            }
        }
        if (viewer.Feed(from, length)) {
            ShareViewerStream::Message message;
            while (viewer.Next(&message) == ShareViewerStream::kMessage) {
                if (message.length == 0)
                    std::abort();
            }
        }
    }
    return 0;
}
