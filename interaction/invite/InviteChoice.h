#pragma once
// The two lists of the messenger invitation: the contacts offered and the
// contacts chosen, each kept sorted by name as the list boxes show them, and
// the moves between them.

#include "IMContactList.h"

#include <vector>

class InviteChoice
{
public:
    explicit InviteChoice(const std::vector<IMContact>& offered = {});

    // Moves the entries at the given indexes of the source list (any order,
    // duplicates and indexes past the end ignored) into the other list.
    void Choose(const std::vector<int>& offeredIndexes) { Move(m_offered, m_chosen, offeredIndexes); }
    void Unchoose(const std::vector<int>& chosenIndexes) { Move(m_chosen, m_offered, chosenIndexes); }

    const std::vector<IMContact>& Offered() const { return m_offered; }
    const std::vector<IMContact>& Chosen() const { return m_chosen; }
    // The chosen account ids in list order: one invitation each.
    std::vector<uint32_t> ChosenIds() const;

private:
    static void Insert(std::vector<IMContact>& list, const IMContact& contact);
    static void Move(std::vector<IMContact>& from, std::vector<IMContact>& to, const std::vector<int>& indexes);

    std::vector<IMContact> m_offered;
    std::vector<IMContact> m_chosen;
};
