#pragma once
// How the client reads a live or replayed bus item against the shared sender
// rules: the second line behind meetingd. Replayed items are trusted as the
// server kept them; a check against the current chair would refuse items an
// earlier chairman set.

#include "AMFVariant.h"

#include <cstdint>
#include <string>

// Whether a live item (published, or deleted when `deleted`) may come from
// its senderID. Self-claims of the chair and the automatic chair batch pass:
// only the server knows the grant and the roster.
bool IsLiveBusItemAllowed(const AMFVariant& item, bool deleted, uint32_t chairmanID);

// A published "RequestSpeak", "RequestControl" or "RequestOperate" as the
// request machines take it.
struct RequestItem
{
    uint32_t userId = 0;
    bool force = false;
    int status = 0;
};

// A live forced request whose sender is not the chairman and whose subject
// is not the chairman counts as the participant's own, unforced request.
RequestItem ReadRequestItem(const AMFVariant& item, bool replaying, uint32_t chairmanID);

// A "StartAppShare" is viewed only when it names the configured sharing
// server (host and port); a live one only from the control holder or the
// chairman. Viewers never connect to a peer-chosen address.
bool IsAcceptableAppShare(const AMFVariant& item, const std::string& sharingHost, int sharingPort, bool replaying,
                          uint32_t controlHolderID, uint32_t chairmanID);
