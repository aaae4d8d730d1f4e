#pragma once

#include "Quenro.h"

#include <cstdint>
#include <memory>

// FIFO of encoded results: entries live in one array, queued ones linked from
// head to tail, unused ones on a free list, so popping never moves memory.
class ResultQueue {
public:
    int Append(const CodecRect& rect, const std::uint8_t* data, int length);
    // 0 and the oldest result, or 1 when empty.
    int Pop(CodecRect* rect, const std::uint8_t** data, int* length);

    int Count() const { return m_nCount; }
    int Capacity() const { return m_nCapacity; }

private:
    struct ResultEntry {
        CodecRect rect;
        const std::uint8_t* data;
        int length;
        int next;
    };

    bool Grow();

    std::unique_ptr<ResultEntry[]> m_entries;
    int m_nCapacity = 0;
    int m_nCount = 0;
    int m_nHead = -1;
    int m_nTail = -1;
    int m_nFree = -1;
};
