#include "FlashXmlNesting.h"

namespace {

// As the parser starts element names: letters, '_' and any byte of a UTF-8
// sequence. Anything the parser would treat as an element passes here.
bool IsNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x7F || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The parser takes a UTF-8 lead byte's whole sequence as text without looking
// at it, so a bad lead byte could hide a '<' from this scan. Requests are
// UTF-8: anything else is refused before the scan.
bool IsUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        size_t extra = 0;
        unsigned char min = 0x80, max = 0xBF;  // the first continuation byte's range
        if (lead < 0x80) extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF) extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            min = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            max = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            min = lead == 0xF0 ? 0x90 : 0x80;
            max = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (text.size() - at <= extra) return false;  // cut off
        for (size_t i = 1; i <= extra; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if (next < (i == 1 ? min : 0x80) || next > (i == 1 ? max : 0xBF)) return false;
        }
        at += extra + 1;
    }
    return true;
}

}  // namespace

bool FlashXmlNestingWithin(std::string_view xml, int maxDepth) {
    if (xml.find('\0') != std::string_view::npos || !IsUtf8(xml)) return false;
    int depth = 0;
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<!--") || rest.starts_with("<![CDATA[")) {
            const std::string_view end = rest[2] == '-' ? "-->" : "]]>";
            const size_t close = xml.find(end, at + 4);
            if (close == std::string_view::npos) return false;
            at = close + end.size();
        } else if (rest.starts_with("</")) {
            const size_t close = xml.find('>', at);
            if (depth == 0 || close == std::string_view::npos) return false;
            --depth;
            at = close + 1;
        } else if (rest.size() > 1 && IsNameStart(rest[1])) {
            // A start tag ends at the first '>' outside quoted attribute values.
            char quote = 0;
            size_t close = at + 1;
            for (; close < xml.size(); ++close) {
                const char c = xml[close];
                if (quote != 0) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (close >= xml.size()) return false;
            if (xml[close - 1] != '/' && ++depth > maxDepth) return false;
            at = close + 1;
        } else {
            return false;
        }
    }
    return true;
}
