/*
 * Finds a bus item's row by exact, case-sensitive name and judges a sender against that row's
 * rule.
 */
#include "BusItemTables.h"

namespace {
template <size_t N>
int FindRow(const std::array<BusItemRow, N>& rows, std::string_view name)
{
    for (size_t index = 0; index < rows.size(); ++index) {
        if (rows[index].name == name)
            return static_cast<int>(index);
    }
    return -1;
}
} // namespace

int FindBusPublishRow(std::string_view name)
{
    return FindRow(kBusPublishRows, name);
}

int FindBusDeleteRow(std::string_view name)
{
    return FindRow(kBusDeleteRows, name);
}

bool IsAllowedBusSender(BusSenderRule rule, unsigned senderID, unsigned chairmanID, unsigned associatedUserID)
{
    const bool chairOrNoChair = chairmanID == 0 || senderID == chairmanID;
    switch (rule) {
    case BusSenderRule::Anyone:
        return true;
    case BusSenderRule::Chairman:
        return chairOrNoChair;
    // The nonzero test keeps sender 0 from matching an item that names nobody: with chairman 5,
    // sender 0 and associated user 0 are refused, while sender 7 naming user 7 passes.
    case BusSenderRule::NamedOrChairman:
    case BusSenderRule::ChairmanChange:
        return chairOrNoChair || (senderID != 0 && senderID == associatedUserID);
    }
    return false;
}
