#pragma once

#include "AMFVariant.h"

#include <ostream>

// GoogleTest would print an AMFVariant as a container of its members only.
inline void PrintTo(const AMFVariant& value, std::ostream* os) { *os << value.ToString(); }
