#pragma once
// A table of server invokes by function name. Names are compared exactly; a
// name without a row is ignored.

#include "AMFVariant.h"

#include <span>
#include <string>

template <class Receiver>
struct InvokeRow
{
    const char* name;
    void (Receiver::*handler)(const AMFVariant& parameters);
};

template <class Receiver>
bool DispatchInvoke(Receiver& receiver, std::span<const InvokeRow<Receiver>> rows, const std::string& name,
                    const AMFVariant& parameters)
{
    for (const InvokeRow<Receiver>& row : rows) {
        if (name == row.name) {
            (receiver.*row.handler)(parameters);
            return true;
        }
    }
    return false;
}
