/*
 * Turns AMF0 bytes into an AMFVariant tree by recursive descent over one shared cursor, m_p, which
 * only moves forward. ReadValue takes a marker and picks the reader for its payload; containers go
 * to ReadElements or ReadMembers, which call ReadValue again one level deeper. Lengths and counts
 * are checked against Left() before the bytes they cover are used, and a false from a nested read
 * passes straight up and ends the parse. Between objects, m_lastCount carries member counts by
 * depth, so that runs of similar records get their room at once.
 */
#include "AMF0Reader.h"

#include "AMF0Markers.h"
#include "ArrayIndexKey.h"
#include "AMFVariant.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace {

// The range each integer kind holds, so that typed bytes out of range count as
// damage rather than silently wrapping.
struct IntegerKindRange {
    _VariantType kind;
    bool isSigned;
    int64_t min;
    uint64_t max;
};

constexpr IntegerKindRange kIntegerKinds[] = {
    {VT_Int16, true, INT16_MIN, INT16_MAX},   {VT_Int32, true, INT32_MIN, INT32_MAX},
    {VT_Int64, true, INT64_MIN, INT64_MAX},   {VT_UInt16, false, 0, UINT16_MAX},
    {VT_UInt32, false, 0, UINT32_MAX},        {VT_UInt64, false, 0, UINT64_MAX},
};

// Compares text with text instead of parsing the key, so only the exact spelling of the index
// matches.
bool IsIndexKey(std::string_view key, size_t index) { return key == ArrayIndexKey(index).View(); }

}  // namespace

inline bool AMF0Reader::ReadU8(uint8_t& v) {
    if (Left() < 1) return false;
    v = *m_p++;
    return true;
}

inline bool AMF0Reader::ReadU16(uint16_t& v) {
    if (Left() < 2) return false;
    v = static_cast<uint16_t>(m_p[0] << 8 | m_p[1]);
    m_p += 2;
    return true;
}

inline bool AMF0Reader::ReadU32(uint32_t& v) {
    if (Left() < 4) return false;
    // Each byte is widened to unsigned first: a plain uint8_t promotes to int, and shifting 0x80
    // or more left by 24 would run into its sign bit.
    v = uint32_t(m_p[0]) << 24 | uint32_t(m_p[1]) << 16 | uint32_t(m_p[2]) << 8 | uint32_t(m_p[3]);
    m_p += 4;
    return true;
}

namespace {

inline uint64_t BigEndian64(const uint8_t* p) {
    // Copied rather than read through a cast pointer, because values start at any offset in the
    // input and p need not be aligned. The swap assumes a little-endian host.
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

}  // namespace

inline bool AMF0Reader::ReadU64(uint64_t& v) {
    if (Left() < 8) return false;
    v = BigEndian64(m_p);
    m_p += 8;
    return true;
}

inline bool AMF0Reader::ReadText(size_t length, AMFVariant& value) {
    if (Left() < length) return false;  // before allocating anything
    value.SetText(reinterpret_cast<const char*>(m_p), length);
    m_p += length;
    return true;
}

// Also makes sure m_lastCount has an entry for this depth, which ReadMembers relies on when it
// stores its count. If the last object here had 12 members but 20 bytes are left, the answer is
// min(12, 6) = 6.
inline size_t AMF0Reader::ExpectedMembers(int depth) {
    const size_t level = static_cast<size_t>(depth);
    if (m_lastCount.size() <= level) m_lastCount.resize(level + 1, 0);
    // Never more room than the bytes left could fill (a member takes at least three).
    return std::min<size_t>(m_lastCount[level], Left() / 3);
}

bool AMF0Reader::ReadTypedNumber(AMFVariant& value) {
    uint8_t kind = 0;
    uint64_t bits = 0;
    if (!ReadU8(kind) || !ReadU64(bits)) return false;
    // These kinds take any bit pattern, so there is no range to check.
    if (kind == VT_Float || kind == VT_Double || kind == VT_Date) {
        value.m_type = static_cast<_VariantType>(kind);
        value.Store(bits);
        return true;
    }
    for (const IntegerKindRange& range : kIntegerKinds) {
        if (range.kind != kind) continue;
        if (range.isSigned) {
            // The eight bytes hold the value sign-extended. For VT_Int16, all bits set reads as -1
            // and passes, while 0x8000 reads as 32768, exceeds 32767 and is refused.
            const auto n = static_cast<int64_t>(bits);
            if (n < range.min || n > static_cast<int64_t>(range.max)) return false;
        } else if (bits > range.max) {
            return false;
        }
        value.m_type = range.kind;
        value.Store(bits);  // in range, so already the kind's value
        return true;
    }
    return false;
}

bool AMF0Reader::ReadElements(AMFVariant& array, int depth) {
    uint32_t count = 0;
    if (!ReadU32(count)) return false;
    // Every element takes at least its marker byte.
    if (count > Left()) return false;
    array.IsArray(true);
    auto& elements = array.Kids()->Elements();
    for (uint32_t i = 0; i < count; ++i) {
        elements.emplace_back();
        if (!ReadValue(elements.back(), depth + 1)) return false;
    }
    return true;
}

bool AMF0Reader::ReadMembers(AMFVariant& object, int depth, bool indexKeys) {
    AMFVariant::Children* kids = object.KidsIfAny();
    if (!kids) return false;
    AMFVariant::Children& children = *kids;
    AMFMembers& members = children.members;
    const size_t level = static_cast<size_t>(depth);
    members.Reserve(ExpectedMembers(depth));
    // The key comparison below covers only keys read in this call, so members already present
    // force a full sort in Finish.
    if (!members.empty()) members.MarkUnsorted();
    uint32_t count = 0;
    std::string_view lastKey;
    for (;;) {
        uint16_t length = 0;
        if (!ReadU16(length)) return false;
        // The end is the three bytes 00 00 09. A zero length before any other marker is an empty
        // key.
        if (length == 0 && Left() >= 1 && *m_p == AMF0Marker::kObjectEnd) {
            // The object end. (A member with an empty key, which some
            // writers put, reads like any other member.)
            ++m_p;
            members.Finish();
            // Indexed afresh, since nested objects may have resized the vector meanwhile. Elements
            // taken from index keys are not counted.
            m_lastCount[level] = count;
            return true;
        }
        if (Left() < length) return false;
        const std::string_view key(reinterpret_cast<const char*>(m_p), length);
        m_p += length;
        AMFVariant* slot;
        // The next index is the number of elements so far. Keys "0", "1", "3" give two elements
        // and a member "3"; a "2" after that still becomes an element.
        if (indexKeys && IsIndexKey(key, static_cast<const AMFVariant::Children&>(children).Elements().size())) {
            slot = &children.Elements().emplace_back();
        } else {
            // Compared with the last key where both still lie in the input.
            if (count && !AMFMembers::KeyLess(lastKey, key)) members.MarkUnsorted();
            lastKey = key;
            slot = &members.AppendAfter(key);
            ++count;
        }
        // Numbers and short texts, most of what members hold, without the call.
        if (depth < AMFVariant::kMaxDepth && Left() >= 9 && *m_p == AMF0Marker::kNumber) {
            slot->m_type = VT_Double;
            slot->Store(BigEndian64(m_p + 1));
            m_p += 9;
            continue;
        }
        if (depth < AMFVariant::kMaxDepth && Left() >= 3 && *m_p == AMF0Marker::kString) {
            const size_t size = static_cast<size_t>(m_p[1] << 8 | m_p[2]);
            // A text running past the end is left to ReadValue, which fails on it.
            if (Left() - 3 >= size) {
                slot->SetText(reinterpret_cast<const char*>(m_p + 3), size);
                m_p += 3 + size;
                continue;
            }
        }
        if (!ReadValue(*slot, depth + 1)) {
            members.Finish();  // a value that failed halfway still leaves a sound object
            return false;
        }
    }
}

bool AMF0Reader::ReadValue(AMFVariant& value, int depth) {
    // Bounds the recursion, and so the stack, whatever the input. A container at exactly kMaxDepth
    // can be read only if it is empty.
    if (depth > AMFVariant::kMaxDepth) return false;
    if (value.m_type != VT_Null) value.Reset();
    uint8_t marker = 0;
    if (!ReadU8(marker)) return false;
    switch (marker) {
    case AMF0Marker::kNumber: {
        uint64_t bits = 0;
        if (!ReadU64(bits)) return false;
        value.m_type = VT_Double;
        value.Store(bits);
        return true;
    }
    case AMF0Marker::kBoolean: {
        uint8_t b = 0;
        if (!ReadU8(b)) return false;
        value.m_type = VT_Bool;
        value.Store(b != 0);
        return true;
    }
    case AMF0Marker::kString: {
        uint16_t length = 0;
        if (!ReadU16(length)) return false;
        return ReadText(length, value);
    }
    case AMF0Marker::kLongString:
    case AMF0Marker::kXmlDocument: {
        uint32_t length = 0;
        if (!ReadU32(length)) return false;
        return ReadText(length, value);
    }
    case AMF0Marker::kNull:
    case AMF0Marker::kUndefined:
    case AMF0Marker::kUnsupported: value.Reset(); return true;
    case AMF0Marker::kDate: {
        uint64_t bits = 0;
        // Read to move past it, then dropped: the offset does not change the stored date.
        uint16_t timeZone = 0;
        if (!ReadU64(bits) || !ReadU16(timeZone)) return false;
        value.m_type = VT_Date;
        value.Store(bits);
        return true;
    }
    case AMF0Marker::kObject:
        value.MakeContainer(false, ExpectedMembers(depth));
        return ReadMembers(value, depth, false);
    case AMF0Marker::kTypedObject: {
        // The class name means nothing here; the members are what counts.
        uint16_t length = 0;
        if (!ReadU16(length) || Left() < length) return false;
        m_p += length;
        value.MakeContainer(false, ExpectedMembers(depth));
        return ReadMembers(value, depth, false);
    }
    case AMF0Marker::kEcmaArray: {
        uint32_t count = 0;  // advisory only: the object end closes the array
        if (!ReadU32(count)) return false;
        value.MakeContainer(true, ExpectedMembers(depth));
        return ReadMembers(value, depth, true);
    }
    case AMF0Marker::kStrictArray: return ReadElements(value, depth);
    case AMF0Marker::kTypedNumber:
        // In standard mode the test stops here, so the extension markers fail like unknown bytes.
        return m_mode == Mode::Typed && ReadTypedNumber(value);
    case AMF0Marker::kKeyedArray:
        // Elements come first and make the value an array, then the members join it. Index keys
        // are off because the elements are already in place, so a key "0" here stays a member.
        return m_mode == Mode::Typed && ReadElements(value, depth) && ReadMembers(value, depth, false);
    default:
        // References (a copy per use could multiply a small input without
        // bound), AMF3, the reserved markers and unknown bytes.
        return false;
    }
}
