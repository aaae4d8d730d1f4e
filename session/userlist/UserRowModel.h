#pragma once

#include "CListItemData.h"

#include <cstdint>
#include <memory>
#include <vector>

// The participant list's rows in display order. It owns every row's record:
// a removed or cleared row's record is freed at once, so the list control
// only ever points at live records.
class UserRowModel
{
public:
    int Count() const { return static_cast<int>(m_rows.size()); }
    // Null outside the rows.
    CListItemData* At(int row) const;
    // The row of that participant's main row, -1 when none.
    int FindMainRow(uint32_t userId) const;
    int FindRow(uint32_t userId, int cameraIndex) const;

    CListItemData* Append(std::unique_ptr<CListItemData> record);
    // Clamped to 0 .. Count().
    CListItemData* Insert(int row, std::unique_ptr<CListItemData> record);
    // Deletes the row and the rows after it with the same user id, at most
    // `most` rows in all; returns how many went.
    int RemoveUserRowsFrom(int row, uint32_t userId, int most);
    void Clear();
    // Orders the rows by CompareUserRows.
    void Sort(bool multiStream);

    // Whether the rows are known to be in CompareUserRows order for that mode
    // (after Sort, kept by InsertSorted, Reorder and removals; lost by Append
    // and Insert).
    bool IsOrdered(bool multiStream) const { return m_orderedFor == (multiStream ? kMulti : kSingle); }
    // Adds the record where the order puts it and returns its row (-1 for no
    // record): a binary search instead of a sort per row. Rows not known to
    // be in order are sorted first. The order is total, so the rows end as
    // Append and Sort would leave them.
    int InsertSorted(std::unique_ptr<CListItemData> record, bool multiStream);
    // After the records of `userId` changed in place: moves its rows to where
    // the order now puts them. Returns whether any row moved (every other row
    // keeps its relative place).
    bool Reorder(uint32_t userId, bool multiStream);

private:
    static constexpr int kUnknown = -1;
    static constexpr int kSingle = 0;
    static constexpr int kMulti = 1;

    bool InOrderAround(int row, bool multiStream) const;

    std::vector<std::unique_ptr<CListItemData>> m_rows;
    int m_orderedFor = kUnknown;
};
