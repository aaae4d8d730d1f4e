#pragma once

#include <string>

class AMFVariant;

// One row of the "GetVoteGridObj" reply. Every field is read through the text
// form of its value, so numbers and numeric texts are both accepted. UTF-8.
struct VoteGridRow {
    std::string voteId;
    std::string title;
    int status = 0;
    int type = 0;
    int mustAnswer = 0;
    std::string expireTime;
    std::string resultShow;

    static VoteGridRow Read(const AMFVariant& row);
};
