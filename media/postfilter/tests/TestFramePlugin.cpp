// A frame plug-in for the filter's own contract, loaded from copies named
// libNubril.so and libSorvent.so. As libNubril.so it writes the luma inverted
// and the chroma planes as they came; as libSorvent.so it adds 1 to the luma
// already in the output, which shows the chain order. Wrong user data or a
// nonzero unset word leaves an all-zero picture.
#include "PPFilterPlugin.h"

#include <cstring>
#include <dlfcn.h>

namespace {

std::intptr_t Proc(const std::uint8_t* source, std::uint8_t* output, std::intptr_t height, std::intptr_t width,
                   std::intptr_t unset1, std::intptr_t unset2, std::uintptr_t userData);

constexpr std::uintptr_t kUserData = 0x5EED1234;
PPFilterPluginInfo g_info = {0, kUserData, &Proc};

bool IsSecondInChain()
{
    Dl_info info{};
    dladdr(reinterpret_cast<const void*>(&Proc), &info);
    return info.dli_fname && std::strstr(info.dli_fname, "libSorvent.so") != nullptr;
}

std::intptr_t Proc(const std::uint8_t* source, std::uint8_t* output, std::intptr_t height, std::intptr_t width,
                   std::intptr_t unset1, std::intptr_t unset2, std::uintptr_t userData)
{
    const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (userData != kUserData || unset1 != 0 || unset2 != 0) {
        std::memset(output, 0, luma * 3 / 2);
        return 0;
    }
    if (IsSecondInChain()) {
        for (size_t i = 0; i < luma; ++i)
            output[i] = static_cast<std::uint8_t>(output[i] + 1);
        return 1;
    }
    for (size_t i = 0; i < luma; ++i)
        output[i] = static_cast<std::uint8_t>(255 - source[i]);
    std::memcpy(output + luma, source + luma, luma / 2);
    return 1;
}

} // namespace

extern "C" __attribute__((visibility("default"))) PPFilterPluginInfo* GetPPFilterPluginInfo()
{
    return &g_info;
}
