#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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

    // Key order as std::string's, without a library call for the short keys
    // that objects mostly have.
    static bool KeyLess(std::string_view a, std::string_view b) {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }

    // Reading an object: Reserve the expected count once, Append each member
    // as it comes, in the order read, then Finish, which puts the members in
    // key order and keeps the last value of a repeated key.
    void Reserve(size_t count);
    AMFVariant& Append(std::string_view key);
    // Append for a reader that compares each key with the one before itself
    // (in its input, at hand) and says when one came out of order.
    // (Defined after AMFVariant, in its header.)
    inline AMFVariant& AppendAfter(std::string_view key);
    void MarkUnsorted() { m_unsorted = true; }
    void Finish();

    // Bytes a first block of `count` members takes when its owner places it
    // right after itself (one allocation for a whole object), and handing
    // such a block over. The owner keeps the memory alive for as long as
    // these members, or whatever they are moved or swapped into, exist.
    static size_t PlacedBlockBytes(size_t count);
    void AdoptPlacedBlock(void* memory, size_t count) noexcept;
    // Adds copies of `other`'s members to these, which must be empty.
    void CopyFrom(const AMFMembers& other);

private:
    struct Block;
    inline value_type* NewSlot();
    // From the free list, or a new block.
    value_type* NewSlotSlow();
    size_t LowerBound(std::string_view key) const;
    // Links a new block of `count` slots whose order room also holds every
    // slot before it, and moves the order there.
    void AddBlock(Block* block) noexcept;
    void InsertSorted(size_t at, value_type* member);
    void EraseSorted(size_t at);
    // A new member in `slot` (the slot goes back to the free list if that throws).
    inline AMFVariant& Construct(value_type* slot, std::string_view key);
    void LinkFree(value_type* slot) noexcept;
    void FreeSlot(value_type* slot) noexcept;

    // The members in key order, inside the newest block, which has room for
    // a pointer to every slot of every block.
    value_type** m_sorted = nullptr;
    uint32_t m_size = 0;
    uint32_t m_slots = 0;             // slots in all blocks
    value_type* m_free = nullptr;     // erased slots, each holding the next one
    Block* m_blocks = nullptr;        // newest first; only it may have room
    value_type* m_nextSlot = nullptr; // the newest block's room
    value_type* m_slotsEnd = nullptr;
    bool m_unsorted = false;          // Append got a key out of order
};
