/*
 * Converts chat lines between records keyed by name and the positional array of the relay. Prepare
 * fills positions 0 to 6 and ReceivedRecord reads five of them back, so a change of order must be
 * made in both. Position 1 differs by direction: it leaves as the save flag and arrives as the
 * sender's id.
 */
#include "ChatCallArray.h"

#include <cstdlib>

ChatCallArray::Outgoing ChatCallArray::Prepare(AMFVariant record, uint32_t localUserId, const std::string& nickname,
                                               int productType, bool saveChat)
{
    Outgoing out;
    record["nickname"] = nickname;
    const unsigned type = record["messagetype"].AsUInt();
    // A question never qualifies, whatever the product type, so its toID stays as given and its
    // echo stays true.
    const bool liveMeetingPublic = type == kPublic && productType == 1;
    if (liveMeetingPublic)
        record["toID"] = static_cast<unsigned>(kEverybodyWithSender);
    const AMFVariant& r = record;
    AMFVariant parameters = AMFVariant::MakeArray();
    parameters.PushToArray(r["toID"]);
    parameters.PushToArray(AMFVariant(saveChat));
    parameters.PushToArray(r["message"]);
    parameters.PushToArray(AMFVariant(static_cast<unsigned>(localUserId)));
    parameters.PushToArray(r["nickname"]);
    parameters.PushToArray(r["messagetype"]);
    parameters.PushToArray(r["messageformat"]);
    out.parameters = std::move(parameters);
    out.question = type == kQuestion;
    out.echo = !liveMeetingPublic;
    // Moved last, because r refers to record and the pushes above read through it.
    out.record = std::move(record);
    return out;
}

AMFVariant ChatCallArray::QuestionRecord(const std::string& text, const std::string& meetingId,
                                         const std::string& nickname, bool autoSend)
{
    AMFVariant question = AMFVariant::MakeObject();
    question["message"] = text;
    question["question_id"] = 0;
    question["buddy_id"] = 0;
    // Text that does not start with a number gives 0.
    question["meeting_id"] = std::atoi(meetingId.c_str());
    question["name"] = nickname;
    question["flag"] = autoSend ? "21" : "22";
    return question;
}

AMFVariant ChatCallArray::ReceivedRecord(const AMFVariant& parameters, const std::optional<std::string>& rosterName)
{
    AMFVariant record = AMFVariant::MakeObject();
    // The nickname the sender supplied is only the fallback; a roster name that is present but
    // empty still wins.
    record["nickname"] = rosterName ? *rosterName : parameters[4u].AsString();
    record["message"] = parameters[2u].AsString();
    record["messageformat"] = parameters[6u];
    record["messagetype"] = static_cast<int>(parameters[5u].AsUInt());
    record["meetbuddyID"] = Sender(parameters);
    return record;
}
