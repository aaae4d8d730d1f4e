// FLV audio tags as a peer may send them: the first byte of each record is a
// length, the rest tag bodies (AAC configurations and frames, Speex, PCM,
// MP3, any sound format). The decoder never crashes and never gives more
// than its bound of samples for a tag.
#include "FlvAudioDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FlvAudioDecoder decoder;
    std::vector<int16_t> samples;
    size_t at = 0;
    while (at < size) {
        const size_t length = data[at++] * 4u;
        const size_t take = length < size - at ? length : size - at;
        samples.clear();
        decoder.Decode(std::string(reinterpret_cast<const char*>(data + at), take), samples);
        if (samples.size() > FlvAudioDecoder::kMaxSamplesPerTag) std::abort();
        at += take;
    }
    return 0;
}
