#pragma once
// The filter's registration data for the filter mapper.

#include "DShowTypes.h"

extern const AMOVIESETUP_FILTER kBackProcessFilterSetup;
inline constexpr const char* kBackProcessFilterName = "Orvane Back Process Filter";
