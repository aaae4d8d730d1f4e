// Movie requests are outside input. Whatever the bytes, reading must not crash,
// and a request that reads must survive being written and read again: the
// second writing is stable (condensed blanks and rounded numbers settle after
// one round).
#include "FlashXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

AMFVariant AsArray(const std::vector<AMFVariant>& values) {
    AMFVariant array = AMFVariant::MakeArray();
    for (const AMFVariant& value : values) array.PushToArray(value);
    return array;
}

std::string RoundTrip(const std::string& xml) {
    std::string name;
    std::vector<AMFVariant> args;
    if (!ParseFlashInvoke(xml, name, args)) std::abort();
    return BuildFlashInvoke(name, AsArray(args));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    std::string name;
    std::vector<AMFVariant> args;
    if (!ParseFlashInvoke(xml, name, args)) {
        if (!name.empty() || !args.empty()) std::abort();
        return 0;
    }
    if (name.empty()) std::abort();
    const std::string first = BuildFlashInvoke(name, AsArray(args));
    const std::string second = RoundTrip(first);
    if (RoundTrip(second) != second) std::abort();

    AMFVariant value;
    ParseFlashValue(xml, value);
    return 0;
}
