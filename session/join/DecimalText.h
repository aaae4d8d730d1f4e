#pragma once
// The decimal text-to-int reading the join uses for values the web service
// sends as text: blanks, an optional sign, then digits up to the first other
// character; text without a leading number reads 0, and values beyond the
// type saturate. A number value reads as itself.

#include "AMFVariant.h"

#include <cstdint>
#include <optional>
#include <string_view>

int64_t DecimalTextToInt64(std::string_view text);
int DecimalTextToInt(std::string_view text);
// Texts by the rule above, numbers (truncated) as themselves, anything else 0.
int ReadDecimalInt(const AMFVariant& value);
int64_t ReadDecimalInt64(const AMFVariant& value);
// Only a whole number: blanks around, an optional sign and digits, nothing
// else; a number value when it has no fraction. Empty otherwise.
std::optional<int64_t> ReadWholeNumber(const AMFVariant& value);
