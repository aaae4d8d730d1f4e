// FLV video tags as a peer may send them: the first byte of each record is a
// length, the rest tag bodies (sequence headers, units, other codecs). The
// decoder never crashes and never hands out a picture beyond its bounds.
#include "FlvVideoDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FlvVideoDecoder decoder;
    decoder.SetTargetSize(64, 48);
    VideoPicture picture;
    size_t at = 0;
    while (at < size) {
        const size_t length = data[at++] * 4u;
        const size_t take = length < size - at ? length : size - at;
        if (decoder.Decode(std::string(reinterpret_cast<const char*>(data + at), take), picture)) {
            if (picture.width > 64 || picture.height > 48 || picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
                std::abort();
        }
        at += take;
    }
    return 0;
}
