// Feeds the decoder a stream of results as a viewer would receive them:
// format and screen size first, then (rectangle, length, bytes) records.
#include "CTightDecoder.h"

#include <cstdint>
#include <vector>

namespace {

constexpr PixelFormat kFormats[] = {
    {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}},
    {32, 30, 1, 1, 1023, 1023, 1023, 20, 10, 0, {0, 0, 0}},
    {16, 16, 0, 1, 31, 63, 31, 11, 5, 0, {0, 0, 0}},
    {16, 16, 1, 1, 31, 63, 31, 0, 5, 11, {0, 0, 0}},
    {8, 8, 0, 1, 7, 7, 3, 0, 3, 6, {0, 0, 0}},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    CTightDecoder decoder;
    if (decoder.SetFormat(kFormats[data[0] % 5], 1 + data[1] % 128, 1 + data[2] % 128) != 0)
        return 0;
    std::size_t pos = 3;
    while (size - pos >= 10) {
        const CodecRect rect {static_cast<std::uint16_t>(data[pos]), static_cast<std::uint16_t>(data[pos + 1]),
                              static_cast<std::uint16_t>((data[pos + 2] << 8) | data[pos + 3]),
                              static_cast<std::uint16_t>((data[pos + 4] << 8) | data[pos + 5])};
        std::size_t length = (static_cast<std::size_t>(data[pos + 6]) << 8) | data[pos + 7];
        pos += 8;
        if (length > size - pos)
            length = size - pos;
        // A copy, so reads past the record land outside any valid memory under ASan.
        std::vector<std::uint8_t> record(data + pos, data + pos + length);
        decoder.Decode(rect, record.data(), record.size());
        pos += length;
    }
    return 0;
}
