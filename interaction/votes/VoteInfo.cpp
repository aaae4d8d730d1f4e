/*
 * Checks a vote record and converts it to and from the variant map exchanged with the web service.
 * Validate is separate: ToVariant does not call it, so the caller checks first. Each question is
 * converted by VoteQuestion, and numbers are read through VoteNumber. voteId is filled on loading
 * but is not written into the map.
 */
#include "VoteInfo.h"

#include "AMFVariant.h"
#include "VoteNumber.h"

#include <algorithm>

namespace {

std::string TrimmedTitle(const std::string& title)
{
    const size_t first = title.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos)
        return {};
    const size_t last = title.find_last_not_of(" \t\r\n\v\f");
    return title.substr(first, last - first + 1);
}

} // namespace

VoteInfo::Check VoteInfo::Validate() const
{
    // The title is tested first, so a record lacking both title and questions reports EmptyTitle.
    if (TrimmedTitle(title).empty())
        return Check::EmptyTitle;
    if (questions.empty())
        return Check::NoQuestion;
    return Check::Ok;
}

AMFVariant VoteInfo::ToVariant(const std::string& meetingId) const
{
    AMFVariant record = AMFVariant::MakeObject();
    record["MeetingID"] = meetingId;
    record["Title"] = TrimmedTitle(title);
    // Any value other than kTypeSigned is sent as anonymous.
    record["Type"] = static_cast<unsigned>(type == kTypeSigned ? kTypeSigned : kTypeAnonymous);
    record["IsMustAnswer"] = mustAnswer ? 1 : 0;
    AMFVariant voteArray = AMFVariant::MakeObject();
    // Incremented before use, so the first key is "001".
    int counter = 0;
    for (const VoteQuestion& question : questions)
        voteArray[VoteQuestion::Key(++counter)] = question.ToVariant();
    record["VoteArray"] = std::move(voteArray);
    // Limits the value to the range: 90 is sent as 60, and -5 as 0, which means unlimited.
    record["expiretime"] = std::clamp(expireTime, 0, kMaxMinutes);
    record["ResultShow"] = 1;
    return record;
}

VoteInfo VoteInfo::FromVariant(const AMFVariant& vote)
{
    VoteInfo info;
    info.voteId = vote["voteid"].AsString();
    info.title = vote["Title"].AsString();
    info.type = VoteNumber::Of(vote["Type"]) != 0 ? kTypeSigned : kTypeAnonymous;
    info.mustAnswer = VoteNumber::Of(vote["IsMustAnswer"]) != 0;
    info.expireTime = std::clamp(VoteNumber::Of(vote["expiretime"]), 0, kMaxMinutes);
    const AMFVariant& voteArray = vote["VoteArray"];
    auto take = [&info](const AMFVariant& entry) {
        VoteQuestion question;
        if (VoteQuestion::FromVariant(entry, question))
            info.questions.push_back(std::move(question));
    };
    // The questions may come as an array or as a keyed object; both go through the same take,
    // which skips entries VoteQuestion refuses.
    if (voteArray.IsArray()) {
        for (size_t index = 0; index < voteArray.MapSize(); ++index)
            take(voteArray[index]);
    } else {
        // The zero padding keeps "010" after "002" when keys are compared as text.
        for (const auto& member : voteArray) // an object keyed "001", ... in key order
            take(member.second);
    }
    return info;
}
