/*
 * Answers whether a sender may publish or delete a bus item. The two May functions look up the
 * item's rule by name, one for each action, and pass it to Judge, which weighs it against the
 * context. Nothing is kept between calls, so the caller must have filled in every context field
 * the rule reads.
 */
#include "BusSenderRules.h"

namespace {

bool IsChairman(const BusSenderContext& c)
{
    // Without the zero check, a sender id of 0 would pass as chairman while the chair is empty.
    return c.chairmanID != 0 && c.senderID == c.chairmanID;
}

bool IsNamed(const BusSenderContext& c)
{
    return c.senderID != 0 && c.senderID == c.associatedUserID;
}

bool Judge(BusRule rule, std::string_view name, const BusSenderContext& c, bool publishing)
{
    switch (rule) {
    case BusRule::Anyone:
        return true;
    case BusRule::ChairmanOrNoChair:
        return c.chairmanID == 0 || IsChairman(c);
    case BusRule::ChairmanOnly:
        return IsChairman(c);
    case BusRule::AutoChair:
        return IsChairman(c) || (c.chairmanID == 0 && c.onlyParticipant);
    case BusRule::Request:
        // One item per participant and kind, under the id its owner gives it.
        if (c.associatedUserID == 0 || c.id != RequestItemId(name, c.associatedUserID))
            return false;
        // Force replaces the owner check entirely: with 5 in the chair, participant 6 is refused a
        // forced request even for itself.
        if (publishing && c.force)
            return IsForcedGrantAllowed(c.senderID, c.chairmanID, c.associatedUserID);
        return IsNamed(c) || (!publishing && IsChairman(c));
    case BusRule::NamedOrChairman:
        return IsNamed(c) || IsChairman(c);
    case BusRule::NamedOnly:
        return IsNamed(c);
    case BusRule::ChairmanChange:
        // This comes before the chairman check, so even the chairman can't hand the chair to
        // nobody.
        if (c.associatedUserID == 0)
            return false;
        return IsChairman(c) || (IsNamed(c) && c.selfClaimAllowed);
    case BusRule::Nobody:
        return false;
    case BusRule::ChairmanOrRight:
        return IsChairman(c) || c.senderHoldsRight;
    case BusRule::ChairmanOrControl:
        return IsChairman(c) || c.senderHoldsControl;
    }
    return false;
}

} // namespace

const BusRuleRow* FindBusRuleRow(std::string_view name)
{
    for (const BusRuleRow& row : kBusRuleRows) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

BusRule PublishRuleOf(std::string_view name)
{
    const BusRuleRow* row = FindBusRuleRow(name);
    // A name without a row is open to everyone, so an item that needs limiting must be listed.
    return row ? row->publish : BusRule::Anyone;
}

BusRule DeleteRuleOf(std::string_view name)
{
    const BusRuleRow* row = FindBusRuleRow(name);
    return row ? row->remove : BusRule::Anyone;
}

bool IsForcedGrantAllowed(uint32_t senderID, uint32_t chairmanID, uint32_t associatedUserID)
{
    // With chairman 7, a grant sent by 6 for 7 passes through the second comparison.
    return chairmanID != 0 && (senderID == chairmanID || associatedUserID == chairmanID);
}

bool MayPublishBusItem(std::string_view name, const BusSenderContext& context)
{
    return Judge(PublishRuleOf(name), name, context, true);
}

bool MayDeleteBusItem(std::string_view name, const BusSenderContext& context)
{
    return Judge(DeleteRuleOf(name), name, context, false);
}

std::string RequestItemId(std::string_view name, uint32_t userID)
{
    return std::string(name) + std::to_string(userID);
}

const BusRightRow* FindBusRightRow(std::string_view name)
{
    for (const BusRightRow& row : kBusRightRows) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}
