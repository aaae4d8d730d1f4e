#pragma once

#include <charconv>
#include <cstddef>
#include <string_view>

// The key an array element takes where elements and keyed members share one
// list (AMF0 ECMA arrays, JSON objects, an array turned object): "0", "1", ...
class ArrayIndexKey {
public:
    explicit ArrayIndexKey(size_t index) : m_end(std::to_chars(m_text, m_text + sizeof(m_text), index).ptr) {}
    std::string_view View() const { return std::string_view(m_text, static_cast<size_t>(m_end - m_text)); }

private:
    char m_text[24];
    char* m_end;
};
