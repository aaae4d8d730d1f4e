#pragma once
// The meeting's participant of a user id, as the window's controllers look
// it up: nullptr when the list holds no such user.

#include "CParticipantManager.h"

#include <cstdint>

inline CParticipant* FindParticipant(uint32_t userId)
{
    return CParticipantManager::GetInstance()->FindUser(userId);
}
