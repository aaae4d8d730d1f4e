#pragma once
// A parameter of an invoke the server relays: {"invoke": {"parameters": [...]}}.

#include "AMFVariant.h"

inline const AMFVariant& InvokeParameter(const AMFVariant& invoke, unsigned index)
{
    return invoke["invoke"]["parameters"][index];
}
