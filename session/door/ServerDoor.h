#pragma once
// The one door to the server: a typed method per server call and bus item the
// meeting sends, each one row of kServerMessages (ServerMessages.h). Bars and
// panels raise intents; the window and the session send through here, so no
// other file outside server/ spells a server function's name.
//
// Nothing is sent while no media client is bound (the program's link);
// tests hand a link of their own.

#include "AMFVariant.h"
#include "ChairBatch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ServerDoor
{
public:
    // One server call: the function's name and its parameter array.
    using Link = std::function<void(const std::string& functionName, const AMFVariant& parameters)>;

    // Through the program's media client.
    ServerDoor();
    explicit ServerDoor(Link link);

    // --- server calls ---

    // "ServerFunc_EnablePresence" [null]: the server answers with the roster.
    void EnablePresence();
    // "ServerFunc_CallClientFunc2" with the nine elements of a chat line
    // (ChatCallArray::Prepare builds them).
    void SendChatLine(const AMFVariant& callArray);

    // --- bus items: the record carries the local user id as its sender ---

    // "Remote_PubMsg" / "Remote_DelMsg" of one item.
    void Publish(const BusRecordSpec& item);
    void Delete(const BusRecordSpec& item);
    // "Remote_PubMsgMulti" / "Remote_DelMsgMulti"; items is an array of records.
    void PublishBatch(const AMFVariant& items);
    void DeleteBatch(const AMFVariant& items);
    // "Remote_PubMsgMulti" of these items, in their order.
    void PublishBatch(const std::vector<BusRecordSpec>& items);

    // The floor ("RequestSpeak" under the participant's own id): a request,
    // carrying whether the chairman forces it and the user summary; its
    // withdrawal (the participant's own, or the chairman taking the floor
    // back); the chairman dropping a speaker to make room.
    void RequestFloor(uint32_t userId, bool force, const AMFVariant& userInfo);
    void WithdrawFloor(uint32_t userId);
    void DropFromFloor(uint32_t userId);

    // The room lock ("LockRoom"): published to lock, deleted to open.
    void SetRoomLocked(bool locked);

    // The system broadcast's text: kept on the bus ("SystemBroadCast") for
    // those who join later too, or relayed only to those present
    // ("ClientFunc_SystemBroadCast" through "ServerFunc_CallClientFunc").
    void SystemBroadcast(const std::string& text, bool keepForLaterJoiners);
    // One line of the text broadcast ("WordBroadCast" on the bus).
    void WordBroadcast(const std::string& line);
    // Tells everybody a shared file is gone ("ClientFunc_DelNewFile" with its record).
    void AnnounceFileDeleted(const AMFVariant& fileRecord);

private:
    void Call(const char* functionName, const AMFVariant& parameters) const;

    Link m_link;
};
