// IMeeting's constructors and assignment, exported with its table. Kept out
// of the static libraries, whose symbols the library hides.

#include "Calvex.h"

IMeeting::IMeeting() = default;
IMeeting::IMeeting(const IMeeting&) = default;
IMeeting& IMeeting::operator=(const IMeeting&) = default;
