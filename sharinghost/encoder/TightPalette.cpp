#include "TightPalette.h"

#include <cstring>

void TightPalette::Reset(int maxColours, int bitsPerPixel)
{
    m_nColours = 0;
    m_nMaxColours = maxColours;
    m_nBitsPerPixel = bitsPerPixel;
    std::memset(m_hash, 0, sizeof m_hash);
}

int TightPalette::Hash(std::uint32_t colour) const
{
    if (m_nBitsPerPixel == 16)
        return static_cast<int>(((colour >> 8) + colour) & 0xFF);
    return static_cast<int>(((colour >> 16) + (colour >> 8)) & 0xFF);
}

// Entries stay sorted by count; equal counts keep the order they came in.
void TightPalette::MoveAhead(int index, ListNode* node, int count)
{
    while (index > 0 && m_entries[index - 1].count < count) {
        m_entries[index] = m_entries[index - 1];
        m_entries[index].node->index = static_cast<std::uint8_t>(index);
        --index;
    }
    m_entries[index] = {node, count};
    node->index = static_cast<std::uint8_t>(index);
}

bool TightPalette::Insert(std::uint32_t colour, int count)
{
    const int hash = Hash(colour);
    ListNode* last = nullptr;
    for (ListNode* node = m_hash[hash]; node; node = node->next) {
        if (node->colour == colour) {
            MoveAhead(node->index, node, m_entries[node->index].count + count);
            return true;
        }
        last = node;
    }
    if (m_nColours >= 256 || m_nColours >= m_nMaxColours)
        return false;
    ListNode* node = &m_nodes[m_nColours];
    node->next = nullptr;
    node->colour = colour;
    if (last)
        last->next = node;
    else
        m_hash[hash] = node;
    MoveAhead(m_nColours, node, count);
    ++m_nColours;
    return true;
}

int TightPalette::IndexOf(std::uint32_t colour) const
{
    for (const ListNode* node = m_hash[Hash(colour)]; node; node = node->next) {
        if (node->colour == colour)
            return node->index;
    }
    return 0;
}
