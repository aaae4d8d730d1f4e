#include "ChatLineText.h"

#include <charconv>
#include <string_view>

QString ChatLineText::Line(const AMFVariant& record)
{
    return QString::fromStdString(record["nickname"].AsString()) + QStringLiteral(": ")
        + QString::fromStdString(record["message"].AsString());
}

std::optional<COLORREF> ChatLineText::Colour(const std::string& format)
{
    // The key is spelled as the chat format has always spelled it.
    static constexpr std::string_view kKey = "crtestcolor=";
    size_t at = 0;
    while ((at = format.find(kKey, at)) != std::string::npos) {
        // Only a whole key: at the start or after a separator.
        if (at == 0 || format[at - 1] == ';')
            break;
        at += kKey.size();
    }
    if (at == std::string::npos)
        return std::nullopt;
    const char* first = format.data() + at + kKey.size();
    const char* last = format.data() + format.size();
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first || (end != last && *end != ';') || value > 0xFFFFFFu)
        return std::nullopt;
    return static_cast<COLORREF>(value);
}
