// A peer's "messageformat" is read before anything checks it; any bytes read
// into a format whose face fits its field and that writes out again.
#include "ChatFormatStyle.h"
#include "ChatFormatText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CHARFORMAT2W format = ChatFormatText::HeaderFormat();
    ChatFormatText::ReadUtf8(bytes, format);
    if (format.szFaceName.size() > kMaxFaceNameLength)
        __builtin_trap();
    const CHARFORMAT2W shown = ChatFormatStyle::ClampReceived(format, RGB(255, 255, 255), RGB(0, 102, 153));
    if (shown.yHeight < ChatFormatStyle::kMinPoints * 20 || shown.yHeight > ChatFormatStyle::kMaxPoints * 20)
        __builtin_trap();
    CHARFORMAT2W again;
    ChatFormatText::Read(ChatFormatText::Write(format), again);
    if (again.dwMask != format.dwMask || again.yHeight != format.yHeight || again.bCharSet != 1)
        __builtin_trap();
    return 0;
}
