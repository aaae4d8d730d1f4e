#include "FlashXmlNesting.h"

namespace {

// As the parser starts element names: letters, '_' and any byte of a UTF-8
// sequence. Anything the parser would treat as an element passes here.
bool IsNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x7F || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool FlashXmlNestingWithin(std::string_view xml, int maxDepth) {
    if (xml.find('\0') != std::string_view::npos) return false;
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
