/*
 * Counts the colours of a rectangle and numbers them by frequency. Call Reset, then Insert for the
 * pixels, then Order, and only then IndexOf. Nodes never move: hash chains and the sorted array
 * both point at them, so sorting leaves the chains intact.
 */
#include "TightPalette.h"

#include <algorithm>
#include <cstring>

void TightPalette::Reset(int maxColours)
{
    m_nColours = 0;
    m_nMaxColours = maxColours;
    m_nClock = 0;
    // Clearing the chain heads is enough, because Insert fills a node before linking it.
    std::memset(m_hash, 0, sizeof m_hash);
}

// The top 8 bits of the product give a chain from 0 to 255: colour 1 lands in chain 158, colour 2
// in chain 60.
int TightPalette::Hash(std::uint32_t colour)
{
    // Multiplying spreads neighbouring colours of a photograph over the chains.
    return static_cast<int>((colour * 0x9E3779B1u) >> 24);
}

bool TightPalette::Insert(std::uint32_t colour, int count)
{
    const int hash = Hash(colour);
    ListNode* last = nullptr;
    for (ListNode* node = m_hash[hash]; node; node = node->next) {
        if (node->colour == colour) {
            // Adding nothing leaves a colour where it stands among its equals.
            if (count > 0) {
                node->count += count;
                node->reached = ++m_nClock;
            }
            return true;
        }
        last = node;
    }
    if (m_nColours >= 256 || m_nColours >= m_nMaxColours)
        return false;
    ListNode* node = &m_nodes[m_nColours];
    node->next = nullptr;
    node->colour = colour;
    node->count = count;
    node->reached = ++m_nClock;
    if (last)
        last->next = node;
    else
        m_hash[hash] = node;
    m_entries[m_nColours] = node;
    ++m_nColours;
    return true;
}

void TightPalette::Order()
{
    // Each reached value is unique, so ties cannot remain.
    std::sort(m_entries, m_entries + m_nColours, [](const ListNode* a, const ListNode* b) {
        return a->count != b->count ? a->count > b->count : a->reached < b->reached;
    });
    for (int i = 0; i < m_nColours; ++i)
        m_entries[i]->index = static_cast<std::uint8_t>(i);
}

int TightPalette::IndexOf(std::uint32_t colour) const
{
    for (const ListNode* node = m_hash[Hash(colour)]; node; node = node->next) {
        if (node->colour == colour)
            return node->index;
    }
    // An absent colour also gives 0, so ask only for inserted ones.
    return 0;
}
