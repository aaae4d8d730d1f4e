#include "AMFMembers.h"

#include "AMFVariant.h"

#include <algorithm>
#include <cstring>
#include <new>


// A run of member slots, allocated at once and never moved, followed by room
// for the sorted order of every slot up to and including this block's.
// Slots are handed out from the newest block in turn (m_nextSlot); erased
// ones go to the free list, not back there. A placed block lives inside its
// owner's allocation.
struct AMFMembers::Block {
    Block* next;
    uint32_t capacity;
    uint32_t orderRoom;
    bool placed;

    value_type* Slots() { return reinterpret_cast<value_type*>(this + 1); }
    value_type** Order() { return reinterpret_cast<value_type**>(Slots() + capacity); }

    static size_t Bytes(size_t capacity, size_t orderRoom) {
        static_assert(sizeof(Block) % alignof(value_type) == 0);
        static_assert(sizeof(value_type) % alignof(value_type*) == 0);
        return sizeof(Block) + capacity * sizeof(value_type) + orderRoom * sizeof(value_type*);
    }
    static Block* Make(size_t capacity, size_t orderRoom) {
        void* memory = ::operator new(Bytes(capacity, orderRoom));
        return new (memory) Block {nullptr, static_cast<uint32_t>(capacity), static_cast<uint32_t>(orderRoom), false};
    }
};

size_t AMFMembers::PlacedBlockBytes(size_t count) { return count ? Block::Bytes(count, count) : 0; }

void AMFMembers::AdoptPlacedBlock(void* memory, size_t count) noexcept {
    if (!count) return;
    auto* block = new (memory) Block {nullptr, static_cast<uint32_t>(count), static_cast<uint32_t>(count), true};
    AddBlock(block);
}

AMFMembers::AMFMembers(const AMFMembers& other) { CopyFrom(other); }

void AMFMembers::CopyFrom(const AMFMembers& other) {
    if (other.empty()) return;
    // A copy takes exactly one block (or the placed one), in key order.
    Reserve(other.m_size);
    for (size_t i = 0; i < other.m_size; ++i) {
        value_type* slot = m_nextSlot;
        new (slot) value_type(*other.m_sorted[i]);
        ++m_nextSlot;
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

AMFMembers::AMFMembers(AMFMembers&& other) noexcept { swap(other); }

AMFMembers::~AMFMembers() { clear(); }

void AMFMembers::swap(AMFMembers& other) noexcept {
    std::swap(m_sorted, other.m_sorted);
    std::swap(m_size, other.m_size);
    std::swap(m_slots, other.m_slots);
    std::swap(m_free, other.m_free);
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_nextSlot, other.m_nextSlot);
    std::swap(m_slotsEnd, other.m_slotsEnd);
    std::swap(m_unsorted, other.m_unsorted);
}

void AMFMembers::clear() {
    // Unlink first: a member's destructor must not see this object half torn down.
    value_type** sorted = std::exchange(m_sorted, nullptr);
    const size_t size = std::exchange(m_size, 0);
    m_slots = 0;
    Block* blocks = std::exchange(m_blocks, nullptr);
    m_nextSlot = m_slotsEnd = nullptr;
    m_free = nullptr;
    m_unsorted = false;
    for (size_t i = 0; i < size; ++i) sorted[i]->~value_type();
    while (blocks) {
        Block* next = blocks->next;
        if (!blocks->placed) ::operator delete(blocks);
        blocks = next;
    }
}

void AMFMembers::AddBlock(Block* block) noexcept {
    block->next = m_blocks;
    m_blocks = block;
    m_slots += block->capacity;
    m_nextSlot = block->Slots();
    m_slotsEnd = m_nextSlot + block->capacity;
    value_type** order = block->Order();
    if (m_size) std::memcpy(order, m_sorted, m_size * sizeof(value_type*));
    m_sorted = order;
}

void AMFMembers::InsertSorted(size_t at, value_type* member) {
    std::memmove(m_sorted + at + 1, m_sorted + at, (m_size - at) * sizeof(value_type*));
    m_sorted[at] = member;
    ++m_size;
}

void AMFMembers::EraseSorted(size_t at) {
    std::memmove(m_sorted + at, m_sorted + at + 1, (m_size - at - 1) * sizeof(value_type*));
    --m_size;
}

void AMFMembers::LinkFree(value_type* slot) noexcept {
    // The dead slot's own bytes hold the link.
    *reinterpret_cast<value_type**>(static_cast<void*>(slot)) = m_free;
    m_free = slot;
}

void AMFMembers::FreeSlot(value_type* slot) noexcept {
    slot->~value_type();
    LinkFree(slot);
}

AMFMembers::value_type* AMFMembers::NewSlotSlow() {
    if (m_free) {
        value_type* slot = m_free;
        m_free = *reinterpret_cast<value_type**>(static_cast<void*>(slot));
        return slot;
    }
    // Each new block doubles what the object holds: few blocks, little waste.
    const size_t capacity = std::max<size_t>(4, m_size);
    AddBlock(Block::Make(capacity, m_slots + capacity));
    return m_nextSlot++;
}

void AMFMembers::Reserve(size_t count) {
    if (count == 0 || static_cast<size_t>(m_slotsEnd - m_nextSlot) >= count) return;
    AddBlock(Block::Make(count, m_slots + count));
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
    value_type* slot = NewSlot();
    AMFVariant& value = Construct(slot, key);
    InsertSorted(at, slot);
    return value;
}

bool AMFMembers::erase(std::string_view key) {
    const size_t at = LowerBound(key);
    if (at == m_size || m_sorted[at]->first != key) return false;
    value_type* member = m_sorted[at];
    // Unlink before destroying: `key` may view memory inside the member.
    EraseSorted(at);
    FreeSlot(member);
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
    return AppendAfter(key);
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
            FreeSlot(member);
            continue;
        }
        m_sorted[kept++] = member;
    }
    m_size = static_cast<uint32_t>(kept);
}
