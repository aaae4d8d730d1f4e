#pragma once

#include <array>
#include <cstdint>

// A viewer's key as X keysym mapped to a virtual-key code and the extended-key flag.
struct KeyTableEntry {
    std::uint32_t keysym;
    std::uint8_t virtualKey;
    std::uint8_t extended;
};

// The 87 non-character keys a viewer can send, in their stored order.
extern const std::array<KeyTableEntry, 87> kKeyTable;

// The entry for keysym; null when the key is not in the table.
const KeyTableEntry* FindKey(std::uint32_t keysym);
