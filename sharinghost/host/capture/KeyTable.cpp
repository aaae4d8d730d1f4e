#include "KeyTable.h"

namespace {

constexpr std::array<KeyTableEntry, 87> BuildTable()
{
    std::array<KeyTableEntry, 87> t {};
    std::size_t n = 0;
    const auto add = [&](std::uint32_t keysym, std::uint8_t vk, std::uint8_t ext = 0) { t[n++] = { keysym, vk, ext }; };
    add(0xFF08, 0x08); // BackSpace
    add(0xFF09, 0x09); // Tab
    add(0xFF0B, 0x0C); // Clear
    add(0xFF0D, 0x0D); // Return
    add(0xFF13, 0x13); // Pause
    add(0xFF1B, 0x1B); // Escape
    add(0xFFFF, 0x2E, 1); // Delete
    add(0xFF21, 0x19); // Kanji
    add(0xFF2E, 0x15); // Kana shift
    add(0xFF50, 0x24, 1); // Home
    add(0xFF51, 0x25, 1); // Left
    add(0xFF52, 0x26, 1); // Up
    add(0xFF53, 0x27, 1); // Right
    add(0xFF54, 0x28, 1); // Down
    add(0xFF55, 0x21, 1); // Prior
    add(0xFF56, 0x22, 1); // Next
    add(0xFF57, 0x23, 1); // End
    add(0xFF60, 0x29); // Select
    add(0xFF61, 0x2C); // Print
    add(0xFF62, 0x2B); // Execute
    add(0xFF63, 0x2D, 1); // Insert
    add(0xFF6A, 0x2F); // Help
    add(0xFF6B, 0x03, 1); // Break
    add(0xFF80, 0x20); // keypad Space
    add(0xFF89, 0x09); // keypad Tab
    add(0xFF8D, 0x0D, 1); // keypad Enter
    for (std::uint32_t i = 0; i < 4; ++i)
        add(0xFF91 + i, static_cast<std::uint8_t>(0x70 + i)); // keypad F1..F4
    add(0xFF95, 0x24); // keypad Home
    add(0xFF96, 0x25); // keypad Left
    add(0xFF97, 0x26); // keypad Up
    add(0xFF98, 0x27); // keypad Right
    add(0xFF99, 0x28); // keypad Down
    add(0xFF9C, 0x23); // keypad End
    add(0xFF9A, 0x21); // keypad Prior
    add(0xFF9B, 0x22); // keypad Next
    add(0xFF9D, 0x0C); // keypad Begin
    add(0xFF9E, 0x2D); // keypad Insert
    add(0xFF9F, 0x2E); // keypad Delete
    add(0xFFAA, 0x6A); // keypad Multiply
    add(0xFFAB, 0x6B); // keypad Add
    add(0xFFAC, 0x6C); // keypad Separator
    add(0xFFAD, 0x6D); // keypad Subtract
    add(0xFFAE, 0x6E); // keypad Decimal
    add(0xFFAF, 0x6F, 1); // keypad Divide
    for (std::uint32_t i = 0; i < 10; ++i)
        add(0xFFB0 + i, static_cast<std::uint8_t>(0x60 + i)); // keypad 0..9
    for (std::uint32_t i = 0; i < 24; ++i)
        add(0xFFBE + i, static_cast<std::uint8_t>(0x70 + i)); // F1..F24
    add(0xFFE1, 0x10); // Shift left
    add(0xFFE2, 0xA1); // Shift right
    add(0xFFE3, 0x11); // Control left
    add(0xFFE4, 0x11, 1); // Control right
    add(0xFFE9, 0x12); // Alt left
    add(0xFFEA, 0xA5, 1); // Alt right
    return t;
}

} // namespace

const std::array<KeyTableEntry, 87> kKeyTable = BuildTable();

const KeyTableEntry* FindKey(std::uint32_t keysym)
{
    for (const KeyTableEntry& e : kKeyTable)
        if (e.keysym == keysym)
            return &e;
    return nullptr;
}
