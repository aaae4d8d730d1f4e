#pragma once
// A table of web-service replies by method name: one row per method, with
// what a successful and what a failed reply runs. A method without a row,
// and a null entry, does nothing.

#include "AMFVariant.h"

#include <span>
#include <string>

template <class Receiver>
struct ReplyRow
{
    const char* method;
    void (Receiver::*onSuccess)(const AMFVariant& result);
    void (Receiver::*onFailure)();
};

// Runs the first row whose method matches; false when none does.
template <class Receiver>
bool DispatchReply(Receiver& receiver, std::span<const ReplyRow<Receiver>> rows, const std::string& method,
                   bool success, const AMFVariant& result)
{
    for (const ReplyRow<Receiver>& row : rows) {
        if (method != row.method)
            continue;
        if (success && row.onSuccess)
            (receiver.*row.onSuccess)(result);
        else if (!success && row.onFailure)
            (receiver.*row.onFailure)();
        return true;
    }
    return false;
}
