#pragma once
// The filter's marker interface: only the IUnknown operations.

#include "BackProcessGuids.h"
#include "IUnknown.h"

struct IBackProcessFilter : IUnknown
{
protected:
    ~IBackProcessFilter() = default;
};
