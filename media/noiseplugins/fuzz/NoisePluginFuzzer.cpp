// Both plug-ins on fuzzer-chosen geometry, settings, history flags and
// bytes. Pictures sit in buffers of exactly their size, so AddressSanitizer
// sees any read or write past them.
#include "FilterPluginContract.h"
#include "NubrilFilter.h"
#include "SorventKernel.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Turns the input into bounded numbers, two bytes each with the high byte first: 0x01 0x2C with
// bound 200 gives 300 % 200 = 100. Once the input runs out the value is 0, so a short input still
// yields a full run.
struct Reader
{
    const std::uint8_t* data;
    size_t size;
    int Next(int bound)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 2 && size; ++i, ++data, --size)
            value = value << 8 | *data;
        return bound ? static_cast<int>(value % static_cast<std::uint32_t>(bound)) : 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    Reader r{data, size};
    const int pitch = r.Next(200);
    const int lines = r.Next(48);
    // At most the pitch, so a line never reaches beyond its own row in the buffer.
    const int lineLength = r.Next(pitch + 1);
    std::vector<std::uint8_t> pictures[3];
    FilterPicture entries[3] = {};
    for (int i = 0; i < 3; ++i) {
        pictures[i].resize(static_cast<size_t>(pitch) * lines);
        for (auto& b : pictures[i])
            b = static_cast<std::uint8_t>(r.Next(256));
        // An empty picture is passed as a null pointer, so the filter also meets missing data.
        entries[i] = {pictures[i].empty() ? nullptr : pictures[i].data(), r.Next(4), r.Next(2)};
    }
    FilterFrameInfo frame{};
    frame.newest = &entries[0];
    frame.previous = &entries[1];
    frame.beforePrevious = &entries[2];
    frame.pitch = pitch;
    frame.lines = lines;
    frame.lineLength = lineLength;
    frame.width = r.Next(2 * pitch + 2);
    // From -2 to lines + 1, so the range can start or end outside the picture, or be reversed.
    frame.topLine = r.Next(lines + 4) - 2;
    frame.bottomLine = r.Next(lines + 4) - 2;

    static NubrilFilter filter; // state carries over, as in the plug-in
    filter.settings.stability = r.Next(201) - 100;
    filter.settings.noiseReduction = r.Next(201);
    filter.settings.motionMemory = r.Next(100);
    filter.settings.smoothingPercent = r.Next(401);
    filter.settings.fastMemoryAccess = r.Next(2);
    filter.settings.smoothingEnable = r.Next(2);
    filter.settings.lockDot = r.Next(2);
    filter.settings.readout = r.Next(2);
    filter.settings.pinkDots = r.Next(2);
    filter.Process(&frame);

    // The kernel is called directly here, without the checks in the plug-in's FilterProc, so the
    // caller must rule out empty sizes itself. It works on picture 0 as the other filter left it.
    if (!pictures[0].empty() && lineLength > 0 && lines > 0)
        sorvent::Filter(pictures[0].data(), pictures[1].data(), lineLength, lines);
    return 0;
}
