#pragma once
// The messenger's contacts, as "GetIMUserList" answers them, and which of
// them the invitation dialog offers.

#include "AMFVariant.h"

#include <QString>

#include <cstdint>
#include <vector>

struct IMContact
{
    QString nickname;
    uint32_t userid = 0; // the contact's account id

    bool operator==(const IMContact&) const = default;
};

class IMContactList
{
public:
    // The reply's list of {"nickname", "userid"}; "userid" is read through
    // its text form. Entries that are not records, or whose id is no
    // number above 0, are left out. Anything but a list gives none.
    static std::vector<IMContact> FromReply(const AMFVariant& list);

    // The contacts to offer: never the local participant's account, nor an
    // account already in the meeting. Both are account ids: "userid" of the
    // messenger names accounts, not meeting user ids.
    static std::vector<IMContact> Offered(const std::vector<IMContact>& contacts, uint32_t localAccountId,
                                          const std::vector<uint32_t>& presentAccountIds);
};
