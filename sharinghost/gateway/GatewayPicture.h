#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// The picture the gateway serves: 0x00RRGGBB pixels, replaced as a whole.
class GatewayPicture {
public:
    void Set(std::vector<std::uint32_t> pixels, int width, int height);
    // A copy and its generation; false while no picture was set.
    bool Get(std::vector<std::uint32_t>* pixels, int* width, int* height, std::uint64_t* generation) const;
    std::uint64_t Generation() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint32_t> m_pixels;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::uint64_t m_nGeneration = 0;
};
