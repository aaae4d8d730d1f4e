#pragma once

#include <cstddef>
#include <cstring>

// Copies n bytes with fixed-size moves for the short keys and texts AMF is
// made of; a call into the library's memcpy costs more than such a copy.
inline void SmallCopy(char* to, const char* from, size_t n) {
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(to, from, n);
            return;
        }
        char head[8], tail[8];
        std::memcpy(head, from, 8);
        std::memcpy(tail, from + n - 8, 8);
        std::memcpy(to, head, 8);
        std::memcpy(to + n - 8, tail, 8);
    } else if (n >= 4) {
        char head[4], tail[4];
        std::memcpy(head, from, 4);
        std::memcpy(tail, from + n - 4, 4);
        std::memcpy(to, head, 4);
        std::memcpy(to + n - 4, tail, 4);
    } else if (n) {
        const char first = from[0], middle = from[n / 2], last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
    }
}
