#pragma once
// Which media servers the join offers the media client ("slaveInfo").

#include "AMFVariant.h"

// With a server index above 0 (1-based, from the meeting address) and a
// non-empty list: a one-element array holding that entry. An index of 0, one
// past the end of the list, a negative one, or an empty list: the whole list,
// so a stale index never hands the client a missing server.
AMFVariant ChooseServers(const AMFVariant& serverList, int serverIndex);
