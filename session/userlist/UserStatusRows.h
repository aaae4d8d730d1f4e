#pragma once
// The chairman's user status list: which invited accounts are present, and
// which present participants were not invited.

#include <QString>

#include <vector>

class CParticipantManager;

struct UserStatusRow
{
    QString name;
    bool present = false;
};

struct UserStatusRows
{
    // Absent invited users first, in reverse order of the related-user list;
    // then the present ones in the list's order.
    std::vector<UserStatusRow> related;
    // Participants, in meeting user id order, whose account was not invited.
    std::vector<QString> others;
};

// An entry whose "userid" is not a number matches nobody: a guest is never
// taken for an invited user that way.
UserStatusRows BuildUserStatusRows(const CParticipantManager& manager);
