// A web-service reply body as the worker receives it: the whole text parsed and
// converted, and the script-wrapped form cut and converted.
#include "JsonConversion.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    AMFVariant reply;
    if (ParseJsonToAMFVariant(text, reply))
        (void)reply.SerializeToJSON();
    std::string object;
    if (CutJsonObject(text, object)) {
        AMFVariant cut;
        (void)ParseJsonToAMFVariant(object, cut);
    }
    return 0;
}
