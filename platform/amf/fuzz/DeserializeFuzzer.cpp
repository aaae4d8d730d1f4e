#include "AMFVariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Settings bytes: whatever Deserialize accepts must serialize back to bytes
// that read as an equal value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AMFVariant value;
    if (!AMFVariant::Deserialize(data, size, value)) return 0;
    AMFVariant again;
    if (!AMFVariant::Deserialize(value.Serialize(), again)) abort();
    // NaN never equals itself; compare the bytes instead.
    if (again.Serialize() != value.Serialize()) abort();
    value.SerializeToJSON();
    return 0;
}
