// Hostile whiteboard answers to "GetCurPage" through the reader of the
// current page: never a crash, and a map or nothing.
#include "WhiteboardPageReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string xml(reinterpret_cast<const char*>(data), size);
    const AMFVariant page = WhiteboardPageReply::Parse(xml);
    if (page.Type() != VT_Null && page.Type() != VT_Object)
        std::abort();
    (void)page.SerializeToJSON();
    return 0;
}
