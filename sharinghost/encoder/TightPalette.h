#pragma once

#include <cstdint>

// Colours of one sub-rectangle, found through a 256-chain hash; at most 256
// colours or the given maximum. Their order, set by Order() once the last colour
// is in: most pixels first, and of equal counts the one that reached its count
// first. Most palettes overflow and are dropped, so the order is not kept up
// while counting.
class TightPalette {
public:
    void Reset(int maxColours);
    // false when the palette is full and the colour is new.
    bool Insert(std::uint32_t colour, int count);
    void Order();
    int Count() const { return m_nColours; }
    // After Order():
    std::uint32_t Colour(int index) const { return m_entries[index]->colour; }
    int PixelCount(int index) const { return m_entries[index]->count; }
    // Index of a colour that is in the palette.
    int IndexOf(std::uint32_t colour) const;

private:
    struct ListNode {
        ListNode* next;
        std::uint32_t colour;
        int count;
        // When the colour reached its count, for the order of equal counts.
        std::uint32_t reached;
        std::uint8_t index;
    };

    static int Hash(std::uint32_t colour);

    int m_nColours = 0;
    int m_nMaxColours = 0;
    std::uint32_t m_nClock = 0;
    ListNode* m_entries[256] {};
    ListNode* m_hash[256] {};
    ListNode m_nodes[256] {};
};
