#pragma once
// The whiteboard movie's answer to "GetCurPage" (an ExternalInterface
// "object" element) read into a map: each "property" child's first value
// under its "id". The movie is outside input: a text over kMaxBytes, nested
// deeper than the Flash reader allows or not well-formed gives an empty map.

#include "AMFVariant.h"

#include <string>

class WhiteboardPageReply
{
public:
    static constexpr size_t kMaxBytes = 1 << 20;
    // An empty AMFVariant when the reply is unusable or has no "object" root.
    static AMFVariant Parse(const std::string& xml);
};
