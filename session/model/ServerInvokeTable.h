#pragma once
// The 51 server invokes the meeting window handles, in compare order: the
// invoke rows of kServerMessages. The window keeps one handler row per name,
// found by name, so adding an invoke is one line in ServerMessages.h and one
// row in the window; CoversServerInvokes lets the window's table prove at
// compile time that it has exactly one row for every name.

#include "ServerMessages.h"

#include <array>
#include <string_view>

// Read from the one list of every message (ServerMessages.h).
inline constexpr auto kServerInvokeNames = ServerMessageNames<MessageWay::Invoke>();
static_assert(kServerInvokeNames.size() == 51);

// The index of the exactly (case-sensitively) equal name, -1 for none.
int FindServerInvoke(std::string_view name);

// True when `rows` (records with a `name`) hold every name of
// kServerInvokeNames exactly once and no other name.
template <class Rows>
constexpr bool CoversServerInvokes(const Rows& rows)
{
    for (const auto& row : rows) {
        int listed = 0;
        for (std::string_view name : kServerInvokeNames)
            listed += name == row.name;
        if (listed != 1)
            return false;
    }
    for (std::string_view name : kServerInvokeNames) {
        int held = 0;
        for (const auto& row : rows)
            held += row.name == name;
        if (held != 1)
            return false;
    }
    return true;
}
