#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class AMFVariant;

// The keyed members of an AMFVariant object, in key order, with the part of
// std::map's interface that callers use. Members live in a few blocks that
// never move, so a reference to a member stays valid while others are added;
// lookups and walks go through one sorted array of pointers, so reading a
// whole object costs one block and one array rather than a node per member.
// Iterators, unlike std::map's, are invalidated by adding or removing members.
class AMFMembers {
public:
    using value_type = std::pair<const std::string, AMFVariant>;

    template <typename Value>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(AMFMembers::value_type* const* at) : m_at(at) {}
        // iterator to const_iterator
        template <typename Other, std::enable_if_t<std::is_const_v<Value> && !std::is_const_v<Other>, int> = 0>
        Iterator(const Iterator<Other>& other) : m_at(other.Slot()) {}

        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        Iterator& operator++() {
            ++m_at;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++m_at;
            return was;
        }
        Iterator& operator--() {
            --m_at;
            return *this;
        }
        Iterator operator--(int) {
            Iterator was = *this;
            --m_at;
            return was;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }
        AMFMembers::value_type* const* Slot() const { return m_at; }

    private:
        AMFMembers::value_type* const* m_at = nullptr;
    };
    using iterator = Iterator<value_type>;
    using const_iterator = Iterator<const value_type>;

    AMFMembers() noexcept = default;
    AMFMembers(const AMFMembers& other);
    // Out of line: its body needs AMFVariant complete (clang instantiates
    // the member pair while this header sees only the declaration).
    AMFMembers(AMFMembers&& other) noexcept;
    AMFMembers& operator=(const AMFMembers& other);
    AMFMembers& operator=(AMFMembers&& other) noexcept;
    ~AMFMembers();
    void swap(AMFMembers& other) noexcept;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    iterator begin() { return iterator(m_sorted); }
    iterator end() { return iterator(m_sorted + m_size); }
    const_iterator begin() const { return const_iterator(m_sorted); }
    const_iterator end() const { return const_iterator(m_sorted + m_size); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const;
    // The member with `key`, added as null when absent.
    AMFVariant& operator[](std::string_view key);
    // Removes the member; false when there was none.
    bool erase(std::string_view key);
    void clear();

    bool operator==(const AMFMembers& other) const;

    // Reading an object: Reserve the expected count once, Append each member
    // as it comes, in the order read, then Finish, which puts the members in
    // key order and keeps the last value of a repeated key.
    void Reserve(size_t count);
    AMFVariant& Append(std::string_view key);
    void Finish();

private:
    struct Block;
    value_type* NewSlot();
    size_t LowerBound(std::string_view key) const;
    // Room for one more pointer in m_sorted.
    void GrowSorted();
    void InsertSorted(size_t at, value_type* member);
    void EraseSorted(size_t at);

    // The members in key order: inside the first block while it has room
    // (one allocation for a whole object read at once), on the heap after.
    value_type** m_sorted = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    bool m_sortedOnHeap = false;
    std::vector<value_type*> m_free;  // slots of erased members, for reuse
    Block* m_blocks = nullptr;        // newest first; only it may have room
    bool m_unsorted = false;          // Append got a key out of order
};
