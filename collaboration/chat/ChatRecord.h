#pragma once
// One chat line as it travels: read once from the record at the edge, with
// its texts decoded, so the panes never pick at the wire map.

#include "AMFVariant.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

struct ChatRecord
{
    enum Type : int { Public = 0, Question = 1, Private = 2 };

    QString nickname;
    QString message;
    // Kept as the bytes received: its face may not be UTF-8 (ChatFormatText::ReadUtf8).
    std::string messageFormat;
    int messageType = Public;
    uint32_t toID = 0;
    // The sender; absent on the local echo of an own line.
    std::optional<uint32_t> meetbuddyID;

    static ChatRecord FromVariant(const AMFVariant& record);
    AMFVariant ToVariant() const;
};
