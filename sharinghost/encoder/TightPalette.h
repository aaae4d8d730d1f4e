#pragma once

#include <cstdint>

// Colours of one sub-rectangle in descending pixel-count order, found through
// a 256-chain hash; at most 256 colours or the given maximum.
class TightPalette {
public:
    void Reset(int maxColours, int bitsPerPixel);
    // false when the palette is full and the colour is new.
    bool Insert(std::uint32_t colour, int count);
    int Count() const { return m_nColours; }
    std::uint32_t Colour(int index) const { return m_entries[index].node->colour; }
    int PixelCount(int index) const { return m_entries[index].count; }
    // Index of a colour that is in the palette.
    int IndexOf(std::uint32_t colour) const;

private:
    struct ListNode {
        ListNode* next;
        std::uint8_t index;
        std::uint32_t colour;
    };
    struct Entry {
        ListNode* node;
        int count;
    };

    int Hash(std::uint32_t colour) const;
    void MoveAhead(int index, ListNode* node, int count);

    int m_nColours = 0;
    int m_nMaxColours = 0;
    int m_nBitsPerPixel = 32;
    Entry m_entries[256] {};
    ListNode* m_hash[256] {};
    ListNode m_nodes[256] {};
};
