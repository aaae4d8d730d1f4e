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
    return data;
}

int UserRowModel::RemoveUserRowsFrom(int row, uint32_t userId, int most)
{
    if (row < 0 || row >= Count())
        return 0;
    int end = row;
    while (end < Count() && end - row < most && At(end)->userId == userId)
        ++end;
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + end);
    return end - row;
}

void UserRowModel::Sort(bool multiStream)
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [multiStream](const std::unique_ptr<CListItemData>& a, const std::unique_ptr<CListItemData>& b) {
                         return UserRowLess(a.get(), b.get(), multiStream);
                     });
}
