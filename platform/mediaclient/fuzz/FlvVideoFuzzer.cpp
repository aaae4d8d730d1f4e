// FLV video tags as a peer may send them. The input's first byte picks the
// box the pictures are scaled into and the quarter turns (the scaler wrote
// past pictures of some widths, so every path through it is exercised); then
// the first byte of each record is a length, the rest tag bodies (sequence
// headers, units, other codecs). The decoder never crashes and never hands
// out a picture beyond its bounds. The seeds are short real streams of each
// codec at 50 x 30 (made by ffmpeg) and VP6/VP6A keyframes.
#include "FlvVideoDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Box {
    int width, height;
};
// Its own size (up to the decoder's bounds), the player's usual box, an odd
// one, and the smallest.
constexpr Box kBoxes[] = {{0, 0}, {64, 48}, {37, 21}, {2, 2}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Box box = kBoxes[data[0] & 3];
    const int turns = (data[0] >> 2) & 3;
    FlvVideoDecoder decoder;
    decoder.SetTargetSize(box.width, box.height);
    decoder.SetQuarterTurns(turns);
    // Without a box a picture keeps its own size, turned with it.
    const bool sideways = turns % 2 == 1;
    const int maxWidth = box.width > 0 ? box.width : sideways ? FlvVideoDecoder::kMaxHeight : FlvVideoDecoder::kMaxWidth;
    const int maxHeight = box.height > 0 ? box.height : sideways ? FlvVideoDecoder::kMaxWidth : FlvVideoDecoder::kMaxHeight;
    VideoPicture picture;
    size_t at = 1;
    while (at < size) {
        const size_t length = data[at++] * 4u;
        const size_t take = length < size - at ? length : size - at;
        if (decoder.Decode(std::string(reinterpret_cast<const char*>(data + at), take), picture)) {
            // Turned or not, a picture fits the box itself.
            if (picture.width < 2 || picture.height < 2 || picture.width > maxWidth || picture.height > maxHeight ||
                picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
                std::abort();
        }
        at += take;
    }
    return 0;
}
