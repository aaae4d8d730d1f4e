#include "AMFMembers.h"

#include "AMFVariant.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Key order as std::string's, without a library call for the short keys
// that objects mostly have.
inline bool KeyLess(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

}  // namespace

// A run of member slots, allocated at once and never moved, followed by as
// many pointers for the sorted order. `used` slots have been handed out;
// erased ones go to the free list, not back here.
struct AMFMembers::Block {
    Block* next;
    size_t capacity;
    size_t used;

    value_type* Slots() { return reinterpret_cast<value_type*>(this + 1); }
    value_type** Order() { return reinterpret_cast<value_type**>(Slots() + capacity); }

    static Block* Make(size_t capacity, Block* next) {
        static_assert(sizeof(Block) % alignof(value_type) == 0);
        static_assert(sizeof(value_type) % alignof(value_type*) == 0);
        void* memory = ::operator new(sizeof(Block) + capacity * (sizeof(value_type) + sizeof(value_type*)));
        return new (memory) Block {next, capacity, 0};
    }
};

AMFMembers::AMFMembers(const AMFMembers& other) {
    if (other.empty()) return;
    // A copy takes exactly one block, in key order.
    Reserve(other.m_size);
    for (size_t i = 0; i < other.m_size; ++i) {
        value_type* slot = m_blocks->Slots() + m_blocks->used;
        new (slot) value_type(*other.m_sorted[i]);
        ++m_blocks->used;
        m_sorted[m_size++] = slot;
    }
}

AMFMembers& AMFMembers::operator=(const AMFMembers& other) {
    if (this != &other) AMFMembers(other).swap(*this);
    return *this;
}

AMFMembers& AMFMembers::operator=(AMFMembers&& other) noexcept {
    if (this != &other) AMFMembers(std::move(other)).swap(*this);
    return *this;
}

AMFMembers::AMFMembers(AMFMembers&& other) noexcept
{
    swap(other);
}

AMFMembers::~AMFMembers() { clear(); }

void AMFMembers::swap(AMFMembers& other) noexcept {
    std::swap(m_sorted, other.m_sorted);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_sortedOnHeap, other.m_sortedOnHeap);
    m_free.swap(other.m_free);
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_unsorted, other.m_unsorted);
}

void AMFMembers::clear() {
    // Unlink first: a member's destructor must not see this object half torn down.
    value_type** sorted = std::exchange(m_sorted, nullptr);
    const size_t size = std::exchange(m_size, 0);
    const bool onHeap = std::exchange(m_sortedOnHeap, false);
    m_capacity = 0;
    Block* blocks = std::exchange(m_blocks, nullptr);
    m_free.clear();
    m_unsorted = false;
    for (size_t i = 0; i < size; ++i) sorted[i]->~value_type();
    if (onHeap) ::operator delete(sorted);
    while (blocks) {
        Block* next = blocks->next;
        ::operator delete(blocks);
        blocks = next;
    }
}

void AMFMembers::GrowSorted() {
    if (m_size < m_capacity) return;
    const size_t capacity = std::max<size_t>(8, m_capacity * 2);
    auto** grown = static_cast<value_type**>(::operator new(capacity * sizeof(value_type*)));
    if (m_size) std::memcpy(grown, m_sorted, m_size * sizeof(value_type*));
    if (m_sortedOnHeap) ::operator delete(m_sorted);
    m_sorted = grown;
    m_capacity = capacity;
    m_sortedOnHeap = true;
}

void AMFMembers::InsertSorted(size_t at, value_type* member) {
    GrowSorted();
    std::memmove(m_sorted + at + 1, m_sorted + at, (m_size - at) * sizeof(value_type*));
    m_sorted[at] = member;
    ++m_size;
}

void AMFMembers::EraseSorted(size_t at) {
    std::memmove(m_sorted + at, m_sorted + at + 1, (m_size - at - 1) * sizeof(value_type*));
    --m_size;
}

AMFMembers::value_type* AMFMembers::NewSlot() {
    if (!m_free.empty()) {
        value_type* slot = m_free.back();
        m_free.pop_back();
        return slot;
    }
    if (!m_blocks || m_blocks->used == m_blocks->capacity) {
        // Each new block doubles what the object holds: few blocks, little waste.
        m_blocks = Block::Make(std::max<size_t>(4, m_size), m_blocks);
    }
    return m_blocks->Slots() + m_blocks->used++;
}

void AMFMembers::Reserve(size_t count) {
    if (count == 0 || (m_blocks && m_blocks->capacity - m_blocks->used >= count)) return;
    m_blocks = Block::Make(count, m_blocks);
    if (!m_sorted) {
        // The first block's own pointer room holds the order.
        m_sorted = m_blocks->Order();
        m_capacity = count;
    }
}

size_t AMFMembers::LowerBound(std::string_view key) const {
    const auto at = std::lower_bound(m_sorted, m_sorted + m_size, key,
                                     [](const value_type* member, std::string_view k) { return KeyLess(member->first, k); });
    return static_cast<size_t>(at - m_sorted);
}

AMFMembers::iterator AMFMembers::find(std::string_view key) {
    const size_t at = LowerBound(key);
    if (at < m_size && m_sorted[at]->first == key) return iterator(m_sorted + at);
    return end();
}

AMFMembers::const_iterator AMFMembers::find(std::string_view key) const {
    const size_t at = LowerBound(key);
    if (at < m_size && m_sorted[at]->first == key) return const_iterator(m_sorted + at);
    return end();
}

bool AMFMembers::contains(std::string_view key) const { return find(key) != end(); }

AMFVariant& AMFMembers::operator[](std::string_view key) {
    // Appending in key order, as builders and copies mostly do, skips the search.
    size_t at = m_size;
    if (m_size && !KeyLess(m_sorted[m_size - 1]->first, key)) {
        at = LowerBound(key);
        if (m_sorted[at]->first == key) return m_sorted[at]->second;
    }
    GrowSorted();  // before the slot: nothing to undo if it throws
    value_type* slot = NewSlot();
    new (slot) value_type(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
    InsertSorted(at, slot);
    return slot->second;
}

bool AMFMembers::erase(std::string_view key) {
    const size_t at = LowerBound(key);
    if (at == m_size || m_sorted[at]->first != key) return false;
    value_type* member = m_sorted[at];
    // Unlink before destroying: `key` may view memory inside the member.
    EraseSorted(at);
    m_free.push_back(member);
    member->~value_type();
    return true;
}

bool AMFMembers::operator==(const AMFMembers& other) const {
    if (m_size != other.m_size) return false;
    for (size_t i = 0; i < m_size; ++i)
        if (m_sorted[i]->first != other.m_sorted[i]->first || !(m_sorted[i]->second == other.m_sorted[i]->second))
            return false;
    return true;
}

AMFVariant& AMFMembers::Append(std::string_view key) {
    if (m_size && !KeyLess(m_sorted[m_size - 1]->first, key)) m_unsorted = true;
    GrowSorted();
    value_type* slot = NewSlot();
    new (slot) value_type(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
    m_sorted[m_size++] = slot;
    return slot->second;
}

void AMFMembers::Finish() {
    if (!m_unsorted) return;
    m_unsorted = false;
    // Peers may send keys in any order and repeat one; the last value wins.
    std::stable_sort(m_sorted, m_sorted + m_size,
                     [](const value_type* a, const value_type* b) { return KeyLess(a->first, b->first); });
    size_t kept = 0;
    for (size_t i = 0; i < m_size; ++i) {
        value_type* member = m_sorted[i];
        if (i + 1 < m_size && member->first == m_sorted[i + 1]->first) {
            m_free.push_back(member);
            member->~value_type();
            continue;
        }
        m_sorted[kept++] = member;
    }
    m_size = kept;
}
