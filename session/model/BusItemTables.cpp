/*
 * Finds the row of a bus item name by exact, linear search. LockRoom is publish row 7 but delete
 * row 4, so the indexes are not interchangeable.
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
