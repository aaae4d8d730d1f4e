/*
 * Keeps results in arrival order without moving them, by linking array slots through indices.
 * Append takes a slot from the free list and Pop gives it back. Only the data pointer is stored,
 * so the bytes must stay alive until the consumer is done with them.
 */
#include "ResultQueue.h"

#include <new>

namespace {
constexpr int kInitialEntries = 100;
}

bool ResultQueue::Grow()
{
    const int capacity = m_nCapacity ? m_nCapacity * 2 : kInitialEntries;
    std::unique_ptr<ResultEntry[]> grown(new (std::nothrow) ResultEntry[capacity]);
    if (!grown)
        return false;
    // Links are indices and not pointers, so they stay valid in the copy.
    for (int i = 0; i < m_nCapacity; ++i)
        grown[i] = m_entries[i];
    for (int i = m_nCapacity; i < capacity; ++i)
        grown[i].next = i + 1 < capacity ? i + 1 : -1;
    // Append grows only when every slot is in use, so the old free list is empty and nothing is
    // lost here. Capacity goes 100, 200, 400.
    m_nFree = m_nCapacity;
    m_entries = std::move(grown);
    m_nCapacity = capacity;
    return true;
}

int ResultQueue::Append(const CodecRect& rect, const std::uint8_t* data, int length)
{
    if (m_nCount == m_nCapacity && !Grow())
        return -1;
    const int index = m_nFree;
    ResultEntry& entry = m_entries[index];
    m_nFree = entry.next;
    entry.rect = rect;
    entry.data = data;
    entry.length = length;
    entry.next = -1;
    if (m_nTail == -1)
        m_nHead = index;
    else
        m_entries[m_nTail].next = index;
    m_nTail = index;
    ++m_nCount;
    return 0;
}

int ResultQueue::Pop(CodecRect* rect, const std::uint8_t** data, int* length)
{
    if (m_nCount == 0)
        return 1;
    const int index = m_nHead;
    ResultEntry& entry = m_entries[index];
    *rect = entry.rect;
    *data = entry.data;
    *length = entry.length;
    // The next link must be read before the slot joins the free list, which overwrites it.
    m_nHead = entry.next;
    entry.next = m_nFree;
    m_nFree = index;
    if (--m_nCount == 0) {
        m_nHead = -1;
        m_nTail = -1;
    }
    return 0;
}
