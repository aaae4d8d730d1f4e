/*
 * Parses a contact reply into plain records and narrows such records by account id. Both steps
 * hold no state and keep the order of their input; sorting happens later, when the contacts are
 * inserted into the lists of the dialog.
 */
#include "IMContactList.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

// from_chars takes no sign, blank or prefix and reports overflow, and the end check refuses
// trailing text. "12" gives 12, while "12ab", "" and "4294967296" give 0, which FromReply treats
// as no account.
uint32_t AccountId(const AMFVariant& value)
{
    const std::string text = value.AsString();
    uint32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return id;
}

} // namespace

std::vector<IMContact> IMContactList::FromReply(const AMFVariant& list)
{
    std::vector<IMContact> contacts;
    if (!list.IsArray())
        return contacts;
    for (size_t i = 0; i < list.MapSize(); ++i) {
        const AMFVariant& entry = list[i];
        if (entry.Type() != VT_Object || entry.IsArray())
            continue;
        const uint32_t id = AccountId(entry["userid"]);
        if (id == 0)
            continue;
        contacts.push_back(IMContact{QString::fromStdString(entry["nickname"].AsString()), id});
    }
    return contacts;
}

std::vector<IMContact> IMContactList::Offered(const std::vector<IMContact>& contacts, uint32_t localAccountId,
                                              const std::vector<uint32_t>& presentAccountIds)
{
    std::vector<IMContact> offered;
    for (const IMContact& contact : contacts) {
        if (contact.userid == localAccountId)
            continue;
        if (std::find(presentAccountIds.begin(), presentAccountIds.end(), contact.userid) != presentAccountIds.end())
            continue;
        offered.push_back(contact);
    }
    return offered;
}
