/*
 * Keeps the participant list's records and knows in m_orderedFor which order they are in. Sort
 * sets that mark, Insert and Clear reset it, and InsertSorted and Reorder rely on it to get by
 * with a binary search or a neighbour check instead of a full sort. Changing a record in place
 * does not reset the mark, so Reorder must follow such a change before the next InsertSorted
 * searches the rows.
 */
#include "UserRowModel.h"

#include "UserRowOrder.h"

#include <algorithm>

CListItemData* UserRowModel::At(int row) const
{
    return row >= 0 && row < Count() ? m_rows[static_cast<size_t>(row)].get() : nullptr;
}

int UserRowModel::FindMainRow(uint32_t userId) const
{
    return FindRow(userId, 0);
}

int UserRowModel::FindRow(uint32_t userId, int cameraIndex) const
{
    for (int row = 0; row < Count(); ++row) {
        const CListItemData* data = At(row);
        if (data->userId == userId && data->cameraIndex == cameraIndex)
            return row;
    }
    return -1;
}

CListItemData* UserRowModel::Append(std::unique_ptr<CListItemData> record)
{
    return Insert(Count(), std::move(record));
}

CListItemData* UserRowModel::Insert(int row, std::unique_ptr<CListItemData> record)
{
    if (!record)
        return nullptr;
    row = std::clamp(row, 0, Count());
    CListItemData* data = record.get();
    m_rows.insert(m_rows.begin() + row, std::move(record));
    // The caller chose the place, so the order can no longer be relied on.
    m_orderedFor = kUnknown;
    return data;
}

int UserRowModel::RemoveUserRowsFrom(int row, uint32_t userId, int most)
{
    if (row < 0 || row >= Count())
        return 0;
    int end = row;
    // Stops at another user's row, at the limit or at the end: for user ids 7, 7, 7, 8 with row 0
    // and most 2, two rows go and one 7 stays. The order mark survives, since removal keeps the
    // rest in sequence.
    while (end < Count() && end - row < most && At(end)->userId == userId)
        ++end;
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + end);
    return end - row;
}

void UserRowModel::Clear()
{
    m_rows.clear();
    m_orderedFor = kUnknown;
}

void UserRowModel::Sort(bool multiStream)
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [multiStream](const std::unique_ptr<CListItemData>& a, const std::unique_ptr<CListItemData>& b) {
                         return UserRowLess(a.get(), b.get(), multiStream);
                     });
    m_orderedFor = multiStream ? kMulti : kSingle;
}

int UserRowModel::InsertSorted(std::unique_ptr<CListItemData> record, bool multiStream)
{
    if (!record)
        return -1;
    if (!IsOrdered(multiStream))
        Sort(multiStream);
    // The search reads the record through the comparator, so it is moved into the rows only
    // afterwards.
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), record,
                                     [multiStream](const std::unique_ptr<CListItemData>& a,
                                                   const std::unique_ptr<CListItemData>& b) {
                                         return UserRowLess(a.get(), b.get(), multiStream);
                                     });
    // Taken before the insert, which invalidates the iterator.
    const int row = static_cast<int>(at - m_rows.begin());
    m_rows.insert(at, std::move(record));
    return row;
}

bool UserRowModel::InOrderAround(int row, bool multiStream) const
{
    const CListItemData* data = At(row);
    // The first and last row lack a neighbour on one side; the short circuit keeps At's null out
    // of the comparison.
    return (row == 0 || UserRowLess(At(row - 1), data, multiStream)) &&
           (row + 1 == Count() || UserRowLess(data, At(row + 1), multiStream));
}

bool UserRowModel::Reorder(uint32_t userId, bool multiStream)
{
    if (!IsOrdered(multiStream)) {
        Sort(multiStream);
        return true;
    }
    // Only this participant's rows changed, so the rows are in order when
    // each of them is in order with its neighbours.
    bool inOrder = true;
    for (int row = 0; row < Count() && inOrder; ++row) {
        if (At(row)->userId == userId)
            inOrder = InOrderAround(row, multiStream);
    }
    if (inOrder)
        return false;
    // The others are still in order: take the participant's rows out and put
    // each back where the order puts it.
    std::vector<std::unique_ptr<CListItemData>> moved;
    auto kept = m_rows.begin();
    // Closes the gaps in place. Until the first row is taken out, kept points at the row itself,
    // and a unique_ptr moved onto itself keeps its record.
    for (auto& row : m_rows) {
        if (row->userId == userId)
            moved.push_back(std::move(row));
        else
            *kept++ = std::move(row);
    }
    m_rows.erase(kept, m_rows.end());
    // The order mark still holds for the remaining rows, so each of these inserts is a binary
    // search.
    for (auto& row : moved)
        InsertSorted(std::move(row), multiStream);
    return true;
}
