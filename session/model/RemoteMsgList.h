#pragma once
// The bus replay a joiner receives ("Remote_MsgList"): a map whose values are
// the kept items; its keys mean nothing. The items are dispatched in the
// server's "seq" order.

#include "AMFVariant.h"

#include <vector>

// "seq" compared as unsigned; an item without one reads 0.
bool RemoteMsgSeqLess(const AMFVariant& left, const AMFVariant& right);
// The values of `list` (a map or an array; anything else gives none) sorted
// by "seq"; items of equal "seq" keep the list's order. The items move out of
// the list, which the caller is done with (a joiner's replay is thousands of
// items).
std::vector<AMFVariant> OrderRemoteMsgList(AMFVariant&& list);
