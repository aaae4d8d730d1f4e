#include "InviteChoice.h"

#include <algorithm>

InviteChoice::InviteChoice(const std::vector<IMContact>& offered)
{
    for (const IMContact& contact : offered)
        Insert(m_offered, contact);
}

// A sorted list box places a new entry after the entries that sort before
// or equal to it, comparing without case.
void InviteChoice::Insert(std::vector<IMContact>& list, const IMContact& contact)
{
    const auto place = std::upper_bound(list.begin(), list.end(), contact, [](const IMContact& a, const IMContact& b) {
        return QString::compare(a.nickname, b.nickname, Qt::CaseInsensitive) < 0;
    });
    list.insert(place, contact);
}

void InviteChoice::Move(std::vector<IMContact>& from, std::vector<IMContact>& to, const std::vector<int>& indexes)
{
    std::vector<int> rows;
    for (const int index : indexes) {
        if (index >= 0 && index < static_cast<int>(from.size()))
            rows.push_back(index);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Added in index order, then removed from the highest index down, so
    // that each removal leaves the lower indexes in place.
    for (const int row : rows)
        Insert(to, from[static_cast<size_t>(row)]);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        from.erase(from.begin() + *row);
}

std::vector<uint32_t> InviteChoice::ChosenIds() const
{
    std::vector<uint32_t> ids;
    for (const IMContact& contact : m_chosen)
        ids.push_back(contact.userid);
    return ids;
}
