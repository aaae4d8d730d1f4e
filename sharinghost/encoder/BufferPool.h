#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Scratch memory for encoded results: blocks are handed out first-fit and all
// taken back at once before each put operation, so the steady state allocates nothing.
class BufferPool {
public:
    explicit BufferPool(unsigned limit = 0);

    // 0 and the bytes in out; -1 for a bad size or allocation failure; -3 over the limit.
    int Request(std::size_t n, std::uint8_t** out);
    void Reset();

    std::size_t TotalBytes() const { return m_nTotal; }
    std::size_t BlocksInUse() const { return m_nBlocksInUse; }
    std::size_t BlockSize() const { return m_nBlockSize; }

private:
    struct Block {
        std::unique_ptr<std::uint8_t[]> buffer;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    bool GrowSlots();

    std::unique_ptr<Block[]> m_blocks;
    std::size_t m_nCapacity = 0;
    std::size_t m_nBlocksInUse = 0;
    std::size_t m_nLimit;
    std::size_t m_nTotal = 0;
    std::size_t m_nBlockSize = 200;
};
