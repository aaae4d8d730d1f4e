#pragma once

#include "VoteQuestion.h"

#include <string>
#include <vector>

class AMFVariant;

// The vote record the editor sends ("AddVote", "UpdateVoteObj") and loads
// back from a "GetVote" result. Texts UTF-8.
class VoteInfo {
public:
    static constexpr unsigned kTypeAnonymous = 0;
    static constexpr unsigned kTypeSigned = 1;
    static constexpr int kMinMinutes = 1;
    static constexpr int kMaxMinutes = 60;

    enum class Check { Ok, EmptyTitle, NoQuestion };

    std::string voteId;    // kept from "voteid" when a stored vote is loaded
    std::string title;
    unsigned type = kTypeAnonymous;
    bool mustAnswer = true;
    int expireTime = 0;    // minutes, 0 = unlimited
    std::vector<VoteQuestion> questions;

    // Whether the record may be sent: a title after trimming, and one question.
    Check Validate() const;
    // The `VoteInfo` map: MeetingID, Title (trimmed), Type, IsMustAnswer,
    // VoteArray keyed "001", "002", ..., expiretime, ResultShow 1.
    AMFVariant ToVariant(const std::string& meetingId) const;
    // Reads a "GetVote" result: voteid, Title, Type, IsMustAnswer, expiretime
    // (clamped to 0..60) and VoteArray by position; numbers through their text
    // forms; null or malformed questions are skipped.
    static VoteInfo FromVariant(const AMFVariant& vote);
};
