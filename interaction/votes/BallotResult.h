#pragma once

#include "AMFVariant.h"

#include <cstdint>
#include <string>

// The parameter of "CommitVote": who answered which vote, and the answers in
// the order the pages were left. UTF-8.
struct BallotResult {
    std::string meetingId;
    uint32_t meetBuddyId = 0;
    std::string nickName;
    std::string voteId;
    AMFVariant answers = AMFVariant::MakeArray(); // BallotAnswer records

    AMFVariant ToVariant() const;
};
