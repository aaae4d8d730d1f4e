#pragma once
// What the request machines tell their owner (the meeting window): the
// transitions it turns into media calls, bar states and row refreshes.

#include <cstdint>

class IRequestListener
{
public:
    virtual ~IRequestListener() = default;
    // Floor status of a participant changed (0 none, 1 speaking, 2 waiting).
    virtual void OnFloorChanged(uint32_t userId, int oldStatus, int newStatus) = 0;
    virtual void OnControlChanged(uint32_t userId, int oldStatus, int newStatus) = 0;
    virtual void OnOperateChanged(uint32_t userId, int oldStatus, int newStatus) = 0;
    virtual void OnSpeakerCountChanged(int count) = 0;
};
