// The "GetInfoByVoteIDObj" reply: any AMF0 value read as a ballot, its
// options split and its remaining time counted, without a fault.
#include "AMFVariant.h"
#include "BallotInfo.h"
#include "VoteOptions.h"
#include "VoteTime.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* at = data;
    AMFVariant reply;
    if (!AMFVariant::DecodeAMF0(at, data + size, reply))
        return 0;
    const BallotInfo info = BallotInfo::Read(reply);
    if (info.themes.size() > BallotInfo::kMaxThemes)
        __builtin_trap();
    for (const BallotTheme& theme : info.themes) {
        for (const std::string& option : VoteOptions::Split(theme.solution)) {
            if (option.empty() || option.find(VoteOptions::kSeparator) != std::string::npos)
                __builtin_trap();
        }
    }
    volatile int remaining = VoteTime::Remaining(info.elapseTime, info.beginVoteTime, 1000);
    (void)remaining;
    return 0;
}
