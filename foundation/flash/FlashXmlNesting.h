#pragma once

#include <string_view>

// The XML parser descends once per nesting level, so a hostile text could
// exhaust the stack before any check of ours runs. This scan looks at the raw
// text first: elements, end tags, texts, comments and CDATA, nested no deeper
// than maxDepth. Anything else (declarations, doctypes, processing
// instructions, NUL bytes, unclosed tags, bytes that are not UTF-8) is
// refused; ExternalInterface texts never carry them.
bool FlashXmlNestingWithin(std::string_view xml, int maxDepth);
