#pragma once
// What the meeting session asks of whoever shows the meeting (the meeting
// window; tests a recorder). The session keeps the state and the dispatch;
// everything on screen, and the media client's streams, stay the view's.

#include "AMFVariant.h"

#include <cstdint>
#include <string_view>

class CParticipant;

class IMeetingView
{
public:
    virtual ~IMeetingView() = default;

    // The media client's thread has handed events over: the view's thread
    // runs the session's m_sinkEvents once, soon. Called on that thread.
    virtual void WakeHandOver() = 0;

    // An invoke whose effect is the view's (a panel, a dialog, a stream):
    // false when the view has no handler for that name.
    virtual bool ShowInvoke(std::string_view name, AMFVariant& invoke) = 0;
    // A live or replayed bus item whose sender passed; false when the view
    // has no effect for that name on that side.
    virtual bool ShowBusItem(std::string_view name, bool deleted, AMFVariant& item) = 0;
    // The replay at join has been applied.
    virtual void OnBusReplayed() = 0;

    // A participant entered the table (rows, properties, whiteboard); one is
    // leaving (its streams stop), one has left (its rows go) and what a
    // leaver's going takes from the own cameras' watchers.
    virtual void OnParticipantJoined(CParticipant& participant, AMFVariant& entry) = 0;
    virtual void OnParticipantLeaving(const CParticipant& participant) = 0;
    virtual void OnParticipantLeft(uint32_t userId) = 0;
    virtual void OnOwnCameraUnwatched(int camera) = 0;
    // An audit participant learns the others from the bus: a user record
    // of a bus item, for the view to add as it adds a roster entry.
    virtual void AddUserFromBus(const AMFVariant& user) = 0;

    // The chair passed from `oldId` to `newId` (0: nobody); the records
    // already say so.
    virtual void OnChairmanChanged(uint32_t oldId, uint32_t newId) = 0;

    // The participant whose application share is the current one, 0 for none.
    virtual uint32_t ShareHostID() const = 0;
};
