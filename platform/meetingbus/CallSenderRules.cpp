#include "CallSenderRules.h"

CallRule CallRuleOf(std::string_view name)
{
    for (const CallRuleRow& row : kCallRuleRows) {
        if (row.name == name)
            return row.rule;
    }
    return CallRule::Anyone;
}

bool MaySendCall(std::string_view name, const CallSenderContext& c)
{
    const bool chairman = c.chairmanID != 0 && c.senderID == c.chairmanID;
    switch (CallRuleOf(name)) {
    case CallRule::Anyone:
        return true;
    case CallRule::ChairmanOnly:
        return chairman;
    case CallRule::CallerOrChairman:
        return chairman || (c.callerID != 0 && c.senderID == c.callerID);
    case CallRule::KickOut:
        if (c.payload == 1)
            return chairman;
        if (c.payload == 2)
            return c.sameVerifiedAccount;
        return false;
    }
    return false;
}
