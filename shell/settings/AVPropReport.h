#pragma once
// Payload of "ClientFunc_GetAVPropACK": a participant's device report, which
// the settings dialog shows in remote mode.

#include "AMFVariant.h"

#include <string>
#include <vector>

struct AVPropReport
{
    // Reports come from other clients; longer lists are cut to this many.
    static constexpr size_t kMaxListEntries = 64;

    std::vector<std::string> camList; // each element's "DeviceName", UTF-8
    std::string camName;
    unsigned VideoSize = 0;
    unsigned VideoFps = 0;
    unsigned bandWidth = 0;
    std::vector<std::string> AInList;
    std::vector<std::string> AOutList;
    std::string AInName;
    std::string AOutName;
    // Sent along, not shown by the dialog.
    int camIndex = -1;
    unsigned quality = 0;
    bool agc = false;
    bool aec = false;

    AMFVariant ToVariant() const;
    // Tolerant reading: wrong kinds read as empty/0, lists are bounded.
    static AVPropReport FromVariant(const AMFVariant& payload);
};
