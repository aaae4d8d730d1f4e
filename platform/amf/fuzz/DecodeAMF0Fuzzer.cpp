#include "AMFVariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// AMF0 from a peer: a command message is a run of values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<AMFVariant> values;
    if (!AMFVariant::DecodeAMF0Sequence(data, size, values)) return 0;
    std::string bytes;
    AMFVariant::EncodeAMF0Sequence(values, bytes);
    std::vector<AMFVariant> again;
    if (!AMFVariant::DecodeAMF0Sequence(bytes, again) || again.size() != values.size()) abort();
    for (const AMFVariant& value : values) value.ToString();
    return 0;
}
