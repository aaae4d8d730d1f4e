/*
 * Hands out byte ranges from a set of heap blocks and takes them all back in one step. Request
 * looks for room behind the used part of an existing block and allocates a new block when none
 * fits, while Reset rewinds the blocks and frees the ones below the current block size. A range
 * from Request is therefore good until the next Reset.
 */
#include "BufferPool.h"

#include <new>

namespace {
constexpr std::size_t kInitialSlots = 100;
constexpr std::size_t kLargestRequest = 0x0FFFFFFF;
}

// A limit of 0 becomes the largest size_t. If the slot array cannot be allocated the capacity
// stays 0, and Request tries again through GrowSlots.
BufferPool::BufferPool(unsigned limit)
    : m_nLimit(limit == 0 ? static_cast<std::size_t>(-1) : limit)
{
    m_blocks.reset(new (std::nothrow) Block[kInitialSlots]);
    if (m_blocks)
        m_nCapacity = kInitialSlots;
}

bool BufferPool::GrowSlots()
{
    const std::size_t capacity = m_nCapacity ? m_nCapacity * 2 : kInitialSlots;
    std::unique_ptr<Block[]> grown(new (std::nothrow) Block[capacity]);
    if (!grown)
        return false;
    // Moving a Block moves its pointer and not the bytes, so ranges already handed out stay valid.
    for (std::size_t i = 0; i < m_nCapacity; ++i)
        grown[i] = std::move(m_blocks[i]);
    m_blocks = std::move(grown);
    m_nCapacity = capacity;
    return true;
}

int BufferPool::Request(std::size_t n, std::uint8_t** out)
{
    if (n < 1 || n > kLargestRequest)
        return -1;
    // Always more than asked and a multiple of 4, so results stay aligned.
    const std::size_t b = (n + 4) & ~static_cast<std::size_t>(3);
    for (std::size_t i = 0; i < m_nCapacity; ++i) {
        Block& block = m_blocks[i];
        if (block.buffer && block.size - block.used >= b) {
            *out = block.buffer.get() + block.used;
            block.used += b;
            return 0;
        }
    }
    if (m_nBlocksInUse == m_nCapacity && !GrowSlots())
        return -1;
    std::size_t slot = 0;
    // Reset leaves gaps in the array, so the first empty slot is searched for; the check above
    // ensures that one exists.
    while (m_blocks[slot].buffer)
        ++slot;
    const std::size_t size = m_nBlockSize > b ? m_nBlockSize : b;
    // The subtraction cannot wrap, because the total is raised only after this check has passed.
    if (m_nLimit - m_nTotal < size)
        return -3;
    m_nBlockSize = size;
    Block& block = m_blocks[slot];
    block.buffer.reset(new (std::nothrow) std::uint8_t[size]);
    if (!block.buffer)
        return -1;
    block.size = size;
    block.used = b;
    ++m_nBlocksInUse;
    m_nTotal += size;
    *out = block.buffer.get();
    return 0;
}

void BufferPool::Reset()
{
    for (std::size_t i = 0; i < m_nCapacity; ++i) {
        Block& block = m_blocks[i];
        if (!block.buffer)
            continue;
        block.used = 0;
        // The block size only grows, so the pool settles on blocks of the largest request.
        if (block.size < m_nBlockSize) {
            m_nTotal -= block.size;
            block.buffer.reset();
            block.size = 0;
            --m_nBlocksInUse;
        }
    }
}
