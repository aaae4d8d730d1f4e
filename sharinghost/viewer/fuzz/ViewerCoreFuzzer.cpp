// Host bytes into the viewer core: a valid handshake first, then anything.
#include "CShareViewerCore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CShareViewerCore core([](const unsigned char*, std::size_t) {});
    std::vector<unsigned char> hello = {'R', 'F', 'B', ' ', '0', '0', '5', '.', '0', '0', '5', '\n',
                                        0, 64, 0, 48, 16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 0, 5, 11, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0};
    // The first byte chooses whether the fuzzer also drives the handshake.
    if (size > 0 && (data[0] & 1))
        core.Feed(hello.data(), hello.size());
    std::size_t offset = size > 0 ? 1 : 0;
    while (offset < size && core.GetState() != CShareViewerCore::kError) {
        const std::size_t piece = std::min<std::size_t>(size - offset, 1 + data[offset] % 128);
        core.Feed(data + offset, piece);
        offset += piece;
    }
    return 0;
}
