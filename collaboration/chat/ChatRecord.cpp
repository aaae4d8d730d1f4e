/*
 * Converts a chat line between its typed form and the keyed record, using the same key names both
 * ways, with text held as UTF-8 in the record.
 */
#include "ChatRecord.h"

ChatRecord ChatRecord::FromVariant(const AMFVariant& record)
{
    ChatRecord line;
    line.nickname = QString::fromStdString(record["nickname"].AsString());
    line.message = QString::fromStdString(record["message"].AsString());
    line.messageFormat = record["messageformat"].AsString();
    line.messageType = record["messagetype"].AsInt();
    line.toID = record["toID"].AsUInt();
    // Stays unset when the key is absent, so that an ID of 0 differs from none and ToVariant
    // leaves the key out again.
    if (record.HasKey("meetbuddyID"))
        line.meetbuddyID = record["meetbuddyID"].AsUInt();
    return line;
}

AMFVariant ChatRecord::ToVariant() const
{
    AMFVariant record = AMFVariant::MakeObject();
    record["nickname"] = nickname.toStdString();
    record["message"] = message.toStdString();
    record["messageformat"] = messageFormat;
    record["messagetype"] = messageType;
    record["toID"] = static_cast<unsigned>(toID);
    if (meetbuddyID)
        record["meetbuddyID"] = static_cast<unsigned>(*meetbuddyID);
    return record;
}
