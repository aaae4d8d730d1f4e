#pragma once
// JSON replies of the web service into AMFVariant values.

#include "AMFVariant.h"

#include <string>

namespace Json {
class Value;
}

// Converts a parsed JSON value into target, which should start null:
// null stays null; integers become int when they fit, else a 64-bit integer;
// unsigned integers likewise unsigned int or 64-bit; reals double; strings
// their UTF-8 bytes; booleans bool; arrays arrays in order; objects members.
void JsonToAMFVariant(const Json::Value& json, AMFVariant& target);

// Parses text as one JSON value and converts it. False (target untouched) when
// the text is not JSON or nests deeper than AMFVariant::kMaxDepth.
bool ParseJsonToAMFVariant(const std::string& text, AMFVariant& target);

// The object a script statement wraps: from the first "{" through the last
// "}" (or to the end when the last "}" comes first). False when either brace
// is missing.
bool CutJsonObject(const std::string& text, std::string& object);
