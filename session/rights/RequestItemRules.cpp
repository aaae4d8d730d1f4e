#include "RequestItemRules.h"

#include "BusSenderRules.h"

#include <string>

bool IsLiveBusItemAllowed(const AMFVariant& item, bool deleted, uint32_t chairmanID)
{
    const std::string name = item["name"].AsString();
    std::string id = item["id"].AsString();
    if (id.empty())
        id = name;
    BusSenderContext context;
    context.senderID = item["senderID"].AsUInt();
    context.chairmanID = chairmanID;
    context.associatedUserID = item["associatedUserID"].AsUInt();
    context.id = id;
    context.onlyParticipant = true;
    context.selfClaimAllowed = true;
    // A right is judged by the item's own handler, from the rights table.
    context.senderHoldsRight = true;
    // So is the data control (the shared page's handler reads the sender's status).
    context.senderHoldsControl = true;
    // A grant counts as one from or for the chairman; any other "force" is
    // judged as the owner's own request (ReadRequestItem reads it so).
    const AMFVariant& body = item["body"];
    context.force = body.Type() == VT_Object && body["force"].AsBool() &&
                    IsForcedGrantAllowed(context.senderID, chairmanID, context.associatedUserID);
    return deleted ? MayDeleteBusItem(name, context) : MayPublishBusItem(name, context);
}

RequestItem ReadRequestItem(const AMFVariant& item, bool replaying, uint32_t chairmanID)
{
    const AMFVariant& body = item["body"];
    RequestItem request;
    request.userId = item["associatedUserID"].AsUInt();
    request.force = body.Type() == VT_Object && body["force"].AsBool();
    request.status = body.Type() == VT_Object ? body["status"].AsInt() : 0;
    if (request.force && !replaying &&
        !IsForcedGrantAllowed(item["senderID"].AsUInt(), chairmanID, request.userId))
        request.force = false;
    return request;
}

bool IsAcceptableAppShare(const AMFVariant& item, const std::string& sharingHost, int sharingPort, bool replaying,
                          uint32_t controlHolderID, uint32_t chairmanID)
{
    const AMFVariant& body = item["body"];
    if (body.Type() != VT_Object || sharingHost.empty())
        return false;
    if (body["m_host"].AsString() != sharingHost || body["m_port"].AsInt() != sharingPort)
        return false;
    if (replaying)
        return true;
    const uint32_t sender = item["senderID"].AsUInt();
    return sender != 0 && (sender == controlHolderID || sender == chairmanID);
}
