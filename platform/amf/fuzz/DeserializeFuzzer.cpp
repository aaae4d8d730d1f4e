#include "AMFVariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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
    // A copy reads the same, and stays whole while it grows and shrinks.
    AMFVariant copy = value;
    if (copy.Serialize() != value.Serialize()) abort();
    if (copy.Type() == VT_Object) {
        const std::string first = copy.begin() != copy.end() ? copy.begin()->first : std::string();
        for (int i = 0; i < 9; ++i) copy["added " + std::to_string(i)] = i;
        copy.RemoveKey(first);
        copy.Serialize();
        copy.RemoveAllKeys();
        copy["after"] = value;
    }
    return 0;
}
