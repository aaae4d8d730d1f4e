#pragma once
// The wire forms of the meeting's chat: the elements of an outgoing line
// (the door relays them), the question record for the web service, and the chat-area
// record of a received line. Plain functions, so the exact arrays are tested
// without a window.

#include "AMFVariant.h"

#include <cstdint>
#include <optional>
#include <string>

class ChatCallArray
{
public:
    // Message types of a chat record.
    static constexpr unsigned kPublic = 0;
    static constexpr unsigned kQuestion = 1;
    static constexpr unsigned kPrivate = 2;
    // The relay's target "everybody, the sender included": in a meeting of
    // product type 1 a public line comes back to its sender from the server.
    static constexpr uint32_t kEverybodyWithSender = 0xFFFFFFFD;

    // What sending one chat record amounts to.
    struct Outgoing
    {
        // The record with "nickname" and any rewritten "toID": what the local
        // chat area is given as the echo.
        AMFVariant record;
        // What the relay carries after the function's name: target, whether
        // the server saves it, message, sender, nickname, type, format.
        // Unused for a question.
        AMFVariant parameters;
        bool question = false;
        // False only for a public line of product type 1 (the server sends it back).
        bool echo = true;
    };

    // `record` as a chat pane raised it; missing keys go out as null values.
    static Outgoing Prepare(AMFVariant record, uint32_t localUserId, const std::string& nickname,
                            int productType, bool saveChat);

    // The `QAMessage` for "Meeting.SaveQ": "flag" "21" when questions go to
    // the active users automatically, else "22". meeting_id is the atoi of
    // the meeting id text.
    static AMFVariant QuestionRecord(const std::string& text, const std::string& meetingId,
                                     const std::string& nickname, bool autoSend);

    // The chat-area record of a received "ClientFunc_ReceiveText". The sender
    // is the server's word (parameters[1]), never the id the payload claims,
    // and a sender the roster knows shows under the roster's name.
    static AMFVariant ReceivedRecord(const AMFVariant& parameters, const std::optional<std::string>& rosterName);
    // The sender the server names in a relayed call.
    static uint32_t Sender(const AMFVariant& parameters) { return parameters[1u].AsUInt(); }
};
