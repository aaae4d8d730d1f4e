// The "GetVoteGridObj" reply: any AMF0 value read as vote rows and list
// records without a fault.
#include "AMFVariant.h"
#include "VoteGridRow.h"
#include "VoteListRow.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* at = data;
    AMFVariant reply;
    if (!AMFVariant::DecodeAMF0(at, data + size, reply))
        return 0;
    for (size_t index = 0; index < reply.MapSize() && reply.IsArray(); ++index) {
        const VoteListRow row = VoteListRow::FromGrid(VoteGridRow::Read(reply[index]), " min");
        volatile int sink = row.VoteId();
        sink = row.Minutes();
        (void)sink;
    }
    VoteGridRow::Read(reply); // a bare object or value reads as one row
    return 0;
}
