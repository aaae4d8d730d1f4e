/*
 * Decides whether a participant may send a call that acts on others. MaySendCall finds the rule by
 * name and tests it against facts the caller has gathered; it doesn't work out rights itself, so
 * senderHoldsRight must be set beforehand, for which CallRightOf and RightAllows supply the parts.
 */
#include "CallSenderRules.h"

CallRule CallRuleOf(std::string_view name)
{
    for (const CallRuleRow& row : kCallRuleRows) {
        if (row.name == name)
            return row.rule;
    }
    return CallRule::Anyone;
}

std::string_view CallRightOf(std::string_view name)
{
    for (const CallRuleRow& row : kCallRuleRows) {
        if (row.name == name)
            return row.right;
    }
    return {};
}

bool RightAllows(const RightFlags& flags, int userType, bool holdsControl)
{
    // Control outranks the user type: a guest holding it is judged by the speaker flag alone, even
    // when the guest flag would allow it.
    if (holdsControl)
        return flags.speaker;
    if (userType == 0)
        return flags.guest;
    if (userType == 2)
        return flags.audit;
    return true;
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
    case CallRule::ChairmanOrRight:
        return chairman || c.senderHoldsRight;
    case CallRule::AnnouncerOrChairman:
        return chairman || (c.announcerID != 0 && c.senderID == c.announcerID);
    case CallRule::KickOut:
        if (c.payload == 1)
            return chairman;
        if (c.payload == 2)
            return c.sameVerifiedAccount;
        return false;
    }
    return false;
}
