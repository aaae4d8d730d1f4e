#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// The cursor shape the gateway serves to clients that ask for RichCursor.
struct GatewayCursor {
    int hotX = 0;
    int hotY = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, width × height
    std::vector<std::uint8_t> mask;    // rows of (width + 7) / 8 bytes, 1 = drawn
};

// The picture the gateway serves: 0x00RRGGBB pixels, replaced as a whole, and the cursor.
class GatewayPicture {
public:
    void Set(std::vector<std::uint32_t> pixels, int width, int height);
    // A copy and its generation; false while no picture was set.
    bool Get(std::vector<std::uint32_t>* pixels, int* width, int* height, std::uint64_t* generation) const;
    std::uint64_t Generation() const;
    // Refused (false) when the sizes do not match.
    bool SetCursor(GatewayCursor cursor);
    // A copy and its generation; false while no cursor was set.
    bool GetCursor(GatewayCursor* cursor, std::uint64_t* generation) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint32_t> m_pixels;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::uint64_t m_nGeneration = 0;
    GatewayCursor m_cursor;
    std::uint64_t m_nCursorGeneration = 0;
};
