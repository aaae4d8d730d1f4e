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
    void Clear() { m_rows.clear(); }
    // Orders the rows by CompareUserRows.
    void Sort(bool multiStream);

private:
    std::vector<std::unique_ptr<CListItemData>> m_rows;
};
