#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CParticipantManager;

struct SelectableUser
{
    uint32_t userId = 0;
    QString name;
};

// The participants the user picker offers, in meeting user id order: every
// one but the local participant and audit participants.
std::vector<SelectableUser> SelectableUsers(const CParticipantManager& manager, uint32_t localUserId);
