#include "ServerDoor.h"

#include "CMeetingApp.h"
#include "ChairBatch.h"
#include "RtmpClient.h"
#include "RtmpCommand.h"

namespace {

constexpr const char* kFloorItem = "RequestSpeak";

} // namespace

ServerDoor::ServerDoor()
    : m_link([](const std::string& functionName, const AMFVariant& parameters) {
          if (CRtmpClient* client = theApp.GetRtmpClient())
              client->Call(functionName, parameters);
      })
{
}

ServerDoor::ServerDoor(Link link)
    : m_link(std::move(link))
{
}

void ServerDoor::Call(const char* functionName, const AMFVariant& parameters) const
{
    if (m_link)
        m_link(functionName, parameters);
}

void ServerDoor::EnablePresence()
{
    AMFVariant parameters;
    parameters[0u] = AMFVariant();
    Call("ServerFunc_EnablePresence", parameters);
}

void ServerDoor::SendChatLine(const AMFVariant& callArray)
{
    Call("ServerFunc_CallClientFunc2", callArray);
}

void ServerDoor::Publish(const BusRecordSpec& item)
{
    Call("Remote_PubMsg", MakeCallParameters({theApp.BuildRemoteMsg(item.name, item.toID, item.associatedUserID, item.body,
                                                                    item.id, item.associatedMsgID, 0)}));
}

void ServerDoor::Delete(const BusRecordSpec& item)
{
    Call("Remote_DelMsg", MakeCallParameters({theApp.BuildRemoteMsg(item.name, item.toID, item.associatedUserID, item.body,
                                                                    item.id, item.associatedMsgID, 0)}));
}

void ServerDoor::PublishBatch(const AMFVariant& items)
{
    Call("Remote_PubMsgMulti", MakeCallParameters({items}));
}

void ServerDoor::PublishBatch(const std::vector<BusRecordSpec>& items)
{
    AMFVariant batch = AMFVariant::MakeArray();
    for (const BusRecordSpec& item : items)
        batch.PushToArray(theApp.BuildRemoteMsg(item.name, item.toID, item.associatedUserID, item.body, item.id,
                                                item.associatedMsgID, 0));
    PublishBatch(batch);
}

void ServerDoor::DeleteBatch(const AMFVariant& items)
{
    Call("Remote_DelMsgMulti", MakeCallParameters({items}));
}

void ServerDoor::RequestFloor(uint32_t userId, bool force, const AMFVariant& userInfo)
{
    Publish(RequestRecord(kFloorItem, userId, RequestBody(false, force, userInfo)));
}

void ServerDoor::WithdrawFloor(uint32_t userId)
{
    Delete(RequestRecord(kFloorItem, userId, AMFVariant(false)));
}

void ServerDoor::DropFromFloor(uint32_t userId)
{
    Delete(RequestRecord(kFloorItem, userId, AMFVariant(true)));
}

void ServerDoor::SetRoomLocked(bool locked)
{
    const BusRecordSpec lock = LockRoomRecord(locked);
    if (locked)
        Publish(lock);
    else
        Delete(lock);
}

void ServerDoor::SystemBroadcast(const std::string& text, bool keepForLaterJoiners)
{
    if (keepForLaterJoiners) {
        Publish({"SystemBroadCast", 0, theApp.GetLocalUserID(), AMFVariant(text), std::string(), std::string()});
        return;
    }
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_SystemBroadCast"), 0u, text}));
}

void ServerDoor::WordBroadcast(const std::string& line)
{
    Publish({"WordBroadCast", 0, theApp.GetLocalUserID(), AMFVariant(line), std::string(), std::string()});
}

void ServerDoor::AnnounceFileDeleted(const AMFVariant& fileRecord)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_DelNewFile"), 0u, fileRecord}));
}
