#include "AMF0Writer.h"

#include "AMF0Markers.h"
#include "ArrayIndexKey.h"
#include "AMFVariant.h"
#include "SmallCopy.h"

#include <algorithm>
#include <bit>
#include <cstring>

AMF0Writer::AMF0Writer(std::string& out, Mode mode)
    : m_out(out), m_mode(mode), m_p(out.data() + out.size()), m_end(m_p) {}

AMF0Writer::~AMF0Writer() { m_out.resize(static_cast<size_t>(m_p - m_out.data())); }

void AMF0Writer::Grow(size_t n) {
    const size_t used = static_cast<size_t>(m_p - m_out.data());
    // Half again what is written so far (at least 256 bytes): few steps for
    // a long message, little zero-filling for a short one.
    m_out.resize(used + n + std::max<size_t>(used / 2, 256));
    m_p = m_out.data() + used;
    m_end = m_out.data() + m_out.size();
}

void AMF0Writer::WriteBytes(const char* data, size_t n) {
    if (n == 0) return;
    std::memcpy(Room(n), data, n);
    m_p += n;
}

void AMF0Writer::WriteU32(uint32_t v) {
    char* p = Room(4);
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>(v >> 16);
    p[2] = static_cast<char>(v >> 8);
    p[3] = static_cast<char>(v);
    m_p += 4;
}

namespace {

// Big-endian stores into room already checked.
inline void Put16(char* p, uint16_t v) {
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v);
}

inline void Put64(char* p, uint64_t v) {
    const uint64_t big = __builtin_bswap64(v);
    std::memcpy(p, &big, 8);
}

}  // namespace

void AMF0Writer::WriteKey(std::string_view key) {
    // AMF0 keys carry a 16-bit length; longer keys are cut (documented).
    if (key.size() > 0xFFFF) key = key.substr(0, 0xFFFF);
    char* p = Room(2 + key.size());
    Put16(p, static_cast<uint16_t>(key.size()));
    SmallCopy(p + 2, key.data(), key.size());
    m_p += 2 + key.size();
}

void AMF0Writer::WriteText(std::string_view text) {
    if (text.size() <= 0xFFFF) {
        char* p = Room(3 + text.size());
        p[0] = static_cast<char>(AMF0Marker::kString);
        Put16(p + 1, static_cast<uint16_t>(text.size()));
        SmallCopy(p + 3, text.data(), text.size());
        m_p += 3 + text.size();
        return;
    }
    WriteU8(AMF0Marker::kLongString);
    WriteU32(static_cast<uint32_t>(text.size()));
    WriteBytes(text.data(), text.size() <= 0xFFFFFFFFu ? text.size() : 0xFFFFFFFFu);
}

namespace {

// A member's first line (its neighbour's fetch mostly brings the rest).
inline void PrefetchMember(const AMFMembers::value_type* member) { __builtin_prefetch(member); }

// Objects built member by member keep their members in a few blocks apart
// from the order that lists them: ask for all of them before writing any.
inline void PrefetchMembers(const AMFVariant& object) {
    if (object.Type() != VT_Object) return;
    const auto end = object.end();
    for (auto it = object.begin(); it != end; ++it) PrefetchMember(&*it);
}

}  // namespace

// The list of an object's members in key order (both ends of it).
inline void AMF0Writer::PrefetchOrder(const AMFVariant& object) {
    const AMFVariant::Children* children = object.KidsIfAny();
    if (!children || children->members.empty()) return;
    __builtin_prefetch(children->members.begin().Slot());
    __builtin_prefetch(children->members.end().Slot() - 1);
}

void AMF0Writer::WriteMembersAndEnd(const AMFVariant& object) {
    const auto end = object.end();
    for (auto it = object.begin(); it != end; ++it) {
        const std::string_view key = it->first.size() <= 0xFFFF ? std::string_view(it->first)
                                                                 : std::string_view(it->first).substr(0, 0xFFFF);
        const AMFVariant& value = it->second;
        if (const size_t n = ScalarRoom(value)) {
            // Key and value behind one check for room.
            char* p = Room(2 + key.size() + n);
            Put16(p, static_cast<uint16_t>(key.size()));
            SmallCopy(p + 2, key.data(), key.size());
            m_p = PutScalar(p + 2 + key.size(), value);
            continue;
        }
        WriteKey(key);
        Write(value);
    }
    char* p = Room(3);
    p[0] = 0;
    p[1] = 0;
    p[2] = static_cast<char>(AMF0Marker::kObjectEnd);
    m_p += 3;
}

void AMF0Writer::WriteElements(const std::deque<AMFVariant>& elements) {
    // A run of objects (a roster) is a chain of misses: the element, its
    // children record, the order of its members, the members. While one
    // element is written, the members of the next, the order of the one
    // after and the record of the third are fetched.
    const auto begin = elements.begin(), end = elements.end();
    auto ahead = [&](auto it, int n) {
        for (int i = 0; i < n && it != end; ++i) ++it;
        return it;
    };
    auto members = ahead(begin, 1), order = ahead(begin, 2), record = ahead(begin, 3);
    for (auto it = begin; it != members; ++it) PrefetchOrder(*it);
    if (begin != end) PrefetchMembers(*begin);
    for (auto it = begin; it != end; ++it) {
        if (record != end) __builtin_prefetch(record->KidsIfAny()), ++record;
        if (order != end) PrefetchOrder(*order), ++order;
        if (members != end) PrefetchMembers(*members), ++members;
        Write(*it);
    }
}

void AMF0Writer::WriteContainer(const AMFVariant& value) {
    if (!value.IsArray()) {
        WriteU8(AMF0Marker::kObject);
        WriteMembersAndEnd(value);
        return;
    }
    const AMFVariant::Children& children = *value.Kids();
    const auto& elements = children.Elements();
    if (value.MemberCount() == 0) {
        WriteU8(AMF0Marker::kStrictArray);
        WriteU32(static_cast<uint32_t>(elements.size()));
        WriteElements(elements);
        return;
    }
    if (m_mode == Mode::Typed) {
        WriteU8(AMF0Marker::kKeyedArray);
        WriteU32(static_cast<uint32_t>(elements.size()));
        WriteElements(elements);
        WriteMembersAndEnd(value);
        return;
    }
    // Standard: an ECMA array whose first keys are the element indexes.
    WriteU8(AMF0Marker::kEcmaArray);
    WriteU32(static_cast<uint32_t>(elements.size() + value.MemberCount()));
    for (size_t i = 0; i < elements.size(); ++i) {
        WriteKey(ArrayIndexKey(i).View());
        Write(elements[i]);
    }
    WriteMembersAndEnd(value);
}

inline size_t AMF0Writer::ScalarRoom(const AMFVariant& value) const {
    switch (value.Type()) {
    case VT_Null: return 1;
    case VT_Bool: return 2;
    case VT_Double: return 9;
    case VT_Date: return 11;
    case VT_String: return value.TextSize() <= 0xFFFF ? 3 + value.TextSize() : 0;
    case VT_Object: return 0;
    default: return m_mode == Mode::Standard ? 9 : 10;  // the other number kinds
    }
}

inline char* AMF0Writer::PutScalar(char* p, const AMFVariant& value) const {
    switch (value.Type()) {
    case VT_Null: *p = static_cast<char>(AMF0Marker::kNull); return p + 1;
    case VT_Bool:
        p[0] = static_cast<char>(AMF0Marker::kBoolean);
        p[1] = value.Load<bool>() ? 1 : 0;
        return p + 2;
    case VT_Double:
        p[0] = static_cast<char>(AMF0Marker::kNumber);
        Put64(p + 1, value.Load<uint64_t>());
        return p + 9;
    case VT_Date:
        p[0] = static_cast<char>(AMF0Marker::kDate);
        Put64(p + 1, value.Load<uint64_t>());
        Put16(p + 9, 0);  // time zone: unused, always UTC
        return p + 11;
    case VT_String: {
        const size_t size = value.TextSize();
        p[0] = static_cast<char>(AMF0Marker::kString);
        Put16(p + 1, static_cast<uint16_t>(size));
        SmallCopy(p + 3, value.TextData(), size);
        return p + 3 + size;
    }
    default: break;
    }
    // The other number kinds: a double for peers, the kind and its bits in settings.
    if (m_mode == Mode::Standard) {
        p[0] = static_cast<char>(AMF0Marker::kNumber);
        Put64(p + 1, std::bit_cast<uint64_t>(value.AsDouble()));
        return p + 9;
    }
    p[0] = static_cast<char>(AMF0Marker::kTypedNumber);
    p[1] = static_cast<char>(value.Type());
    Put64(p + 2, value.Load<uint64_t>());  // a float is held as a double's bits
    return p + 10;
}

void AMF0Writer::Write(const AMFVariant& value) {
    if (const size_t n = ScalarRoom(value)) {
        m_p = PutScalar(Room(n), value);
        return;
    }
    if (value.Type() == VT_Object) {
        WriteContainer(value);
        return;
    }
    WriteText(value.Text());  // longer than a short text's length can say
}
