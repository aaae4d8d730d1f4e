#pragma once

#include <string_view>

class AMFVariant;

// Numbers of the vote records, read the way the web service's rows need:
// through the text form of a value, so a number and a numeric text read alike.
class VoteNumber {
public:
    // The leading decimal number of a text (optional blanks and sign first);
    // 0 when it starts with no digit. Clamped to the int range.
    static int Leading(std::string_view text);
    // The leading decimal number of a value's text form.
    static int Of(const AMFVariant& value);
};
