/*
 * Converts class and interface ids between GUID and text. Parsing checks the length and the dashes
 * first, then reads each hex group at a fixed offset, in either letter case. Printing gives the
 * braced form in capitals, so text read in lower case does not come back letter for letter.
 */
#include "Guid.h"

#include <cstdio>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `pos`; false on any other character.
bool ReadHex(std::string_view text, size_t pos, int digits, std::uint64_t& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        // There is no bounds check here: the caller must make sure that pos + digits lies within
        // the text.
        const int d = HexDigit(text[pos + i]);
        if (d < 0)
            return false;
        // For "1F" the value goes from 1 to 1 * 16 + 15 = 31.
        value = value << 4 | static_cast<std::uint64_t>(d);
    }
    return true;
}

} // namespace

std::optional<GUID> GuidFromString(std::string_view text)
{
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    GUID guid{};
    std::uint64_t v = 0;
    if (!ReadHex(text, 0, 8, v))
        return std::nullopt;
    guid.Data1 = static_cast<std::uint32_t>(v);
    if (!ReadHex(text, 9, 4, v))
        return std::nullopt;
    guid.Data2 = static_cast<std::uint16_t>(v);
    if (!ReadHex(text, 14, 4, v))
        return std::nullopt;
    guid.Data3 = static_cast<std::uint16_t>(v);
    // The step from 21 to 24 passes over the dash at 23, and the last pair ends at 36, the full
    // length.
    static constexpr size_t kData4At[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kData4At[i], 2, v))
            return std::nullopt;
        guid.Data4[i] = static_cast<std::uint8_t>(v);
    }
    return guid;
}

std::string GuidToString(const GUID& g)
{
    // Room for 38 characters and the closing null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}
