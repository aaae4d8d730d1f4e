// Viewer bytes into a host-side (role 0) session, in pieces, past the handshake.
#include "RfbSession.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RfbSession* session = nullptr;
    if (RfbCreate(&session, 0) != 0)
        return 0;
    RfbMessage version {};
    version.code = kRfbProtocolVersion;
    version.major = version.minor = 5;
    const char* bytes = nullptr;
    int length = 0;
    RfbBuildMessage(session, &version, &bytes, &length);
    int queued = 0;
    // The first byte chooses whether the handshake completes before the rest arrives.
    if (size > 0 && (data[0] & 1)) {
        RfbFeed(session, reinterpret_cast<const unsigned char*>("RFB 005.005\n"), 12, &queued);
        RfbMessage init {};
        init.code = kRfbHostInit;
        RfbBuildMessage(session, &init, &bytes, &length);
    }
    std::size_t offset = size > 0 ? 1 : 0;
    while (offset < size) {
        const std::size_t piece = std::min<std::size_t>(size - offset, 1 + data[offset] % 64);
        RfbFeed(session, data + offset, int(piece), &queued);
        offset += piece;
        RfbMessage* record = nullptr;
        while (RfbNextMessage(session, &record) == 0)
            RfbFreeMessage(record, true);
    }
    RfbDestroy(session);
    return 0;
}
