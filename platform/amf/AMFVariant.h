#pragma once

#include "AMFMembers.h"
#include "SmallCopy.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

// Kind of an AMFVariant. The numbers are fixed: settings files and callers test
// them. Integers keep their width and signedness; every floating kind reads as
// a double.
enum _VariantType : uint8_t {
    VT_Null = 1,
    VT_Bool = 3,
    VT_Int16 = 4,
    VT_Int32 = 5,   // int
    VT_Int64 = 6,
    VT_Float = 7,
    VT_UInt16 = 8,
    VT_UInt32 = 9,  // unsigned int
    VT_UInt64 = 10,
    VT_Double = 11, // what every number from a server or JSON reply is
    VT_Date = 12,   // milliseconds since 1970 (UTC), the AMF0 date
    VT_String = 17, // 8-bit text, UTF-8 by convention
    VT_Object = 19, // keyed members; an array is an object with IsArray()
};

// The value type of server messages, web-service requests and replies, and
// settings files: null, a boolean, a number of one of the kinds above, a text,
// or an object. An object keeps keyed members in key order; an array is an
// object that also keeps elements in index order (and may still hold keyed
// members). Copies are deep.
//
// References returned by operator[] stay valid while other members or elements
// are added to the same value (members live in blocks that never move,
// elements in a std::deque), so `v["a"] = v["b"]` and `v[v.MapSize()] = v[0u]` are safe.
// They are invalidated by RemoveKey, RemoveAllKeys, Reset, IsArray(false) or
// assigning to the value that holds them.
//
// Conversions never fail: a value of another kind converts to 0, false or "",
// numbers saturate at the bounds of the target type, texts convert to numbers
// by their leading decimal number, numbers convert to their decimal text.
//
// Byte forms:
// - EncodeAMF0 / DecodeAMF0: standard AMF0 as RTMP peers speak it. Every number
//   travels as an AMF0 number (a double); an array is a strict array, or an ECMA
//   array when it also holds keyed members (elements then keyed "0", "1", ...).
//   Decoding an ECMA array gives an array whose keys "0", "1", ... in order
//   become elements and whose other keys become members. AMF0 references and
//   AMF3 are refused (decoding fails).
// - Serialize / Deserialize (settings files): the same AMF0 with a typed
//   extension, so that every kind survives: marker 0xE0, the kind code, eight
//   big-endian bytes (the integer, or the double's bits) for every number that
//   is not a plain double; marker 0xE1, a 32-bit element count, the elements,
//   then keyed members ending with the object end, for an array with keyed
//   members. Doubles, dates, texts, objects and plain arrays are standard AMF0.
// Decoders check every length against the bytes left and fail on nesting deeper
// than kMaxDepth, so hostile bytes give false, never a crash or a huge
// allocation. Keys longer than 65535 bytes cannot be written in AMF0 and are
// cut to that length; a value nested deeper than kMaxDepth is written but not
// read back.
//
// SerializeToJSON gives valid JSON (UTF-8 passed through, invalid bytes
// replaced by U+FFFD, NaN and infinities as null). An array with keyed members
// becomes a JSON object keyed "0", "1", ... for its elements followed by its
// members, as PHP's json_encode writes such an array.
class AMFVariant {
    template <typename T>
    static constexpr bool IsCharacter = std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                                        std::is_same_v<T, unsigned char> || std::is_same_v<T, wchar_t> ||
                                        std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> ||
                                        std::is_same_v<T, char32_t>;

public:
    using Members = AMFMembers;
    using iterator = Members::iterator;
    using const_iterator = Members::const_iterator;

    static constexpr int kMaxDepth = 64;

    AMFVariant() noexcept;
    AMFVariant(bool value) noexcept;
    AMFVariant(short value) noexcept;
    AMFVariant(unsigned short value) noexcept;
    AMFVariant(int value) noexcept;
    AMFVariant(unsigned int value) noexcept;
    AMFVariant(long value) noexcept;
    AMFVariant(unsigned long value) noexcept;
    AMFVariant(long long value) noexcept;
    AMFVariant(unsigned long long value) noexcept;
    AMFVariant(float value) noexcept;
    AMFVariant(double value) noexcept;
    AMFVariant(const char* text);
    AMFVariant(const std::string& text);
    AMFVariant(std::string&& text);
    AMFVariant(std::string_view text);
    AMFVariant(const AMFVariant& other);
    AMFVariant(AMFVariant&& other) noexcept {
        std::memcpy(static_cast<void*>(this), &other, sizeof(AMFVariant));
        other.m_type = VT_Null;
        other.m_aux = 0;
    }
    ~AMFVariant() {
        if (NeedsRelease()) Release();
    }

    // A value of any kind, for kinds no constructor picks (VT_Date, or a width
    // chosen at run time). Integers are truncated to the kind's width.
    static AMFVariant MakeNumber(_VariantType kind, double value);
    static AMFVariant MakeInteger(_VariantType kind, int64_t value);
    static AMFVariant MakeObject();
    static AMFVariant MakeArray();

    AMFVariant& operator=(const AMFVariant& other);
    AMFVariant& operator=(AMFVariant&& other) noexcept;

    _VariantType Type() const { return m_type; }
    bool IsNumber() const;
    bool IsInteger() const;

    // Member by key. On a null value the value becomes an object and an absent
    // key is added as null. On a number, bool or text nothing is added and a
    // detached null is returned (writes to it are lost).
    AMFVariant& operator[](std::string_view key);
    AMFVariant& operator[](const char* key) { return (*this)[std::string_view(key ? key : "")]; }
    AMFVariant& operator[](const std::string& key) { return (*this)[std::string_view(key)]; }
    // Reading never adds: a missing member reads as null.
    const AMFVariant& operator[](std::string_view key) const;
    const AMFVariant& operator[](const char* key) const { return (*this)[std::string_view(key ? key : "")]; }
    const AMFVariant& operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }

    // Element by index. A null value or an object becomes an array; an index at
    // or past the count appends null elements up to it. A negative index, or an
    // index on a number, bool or text, gives a detached null.
    template <typename Index, std::enable_if_t<std::is_integral_v<Index> && !std::is_same_v<Index, bool>, int> = 0>
    AMFVariant& operator[](Index index) {
        if constexpr (std::is_signed_v<Index>) {
            if (index < 0) return Detached();
        }
        return Element(static_cast<uint64_t>(index));
    }
    template <typename Index, std::enable_if_t<std::is_integral_v<Index> && !std::is_same_v<Index, bool>, int> = 0>
    const AMFVariant& operator[](Index index) const {
        if constexpr (std::is_signed_v<Index>) {
            if (index < 0) return Null();
        }
        return ConstElement(static_cast<uint64_t>(index));
    }

    // Without an argument: whether the value is an array. With true: a null
    // value or an object becomes an array (members kept); a number, bool or
    // text is replaced by an empty array. With false: an array becomes an
    // object, its elements turning into members keyed "0", "1", ...
    bool IsArray() const { return m_type == VT_Object && m_aux != 0; }
    void IsArray(bool array);

    // Appends a copy; a null value or an object becomes an array first. On a
    // number, bool or text nothing happens and the result is false.
    bool PushToArray(const AMFVariant& value);
    bool PushToArray(AMFVariant&& value);
    // Elements of an array, members of an object, 0 for any other kind.
    size_t MapSize() const;
    // Keyed members, also of an array.
    size_t MemberCount() const;
    bool HasKey(std::string_view key) const;
    bool RemoveKey(std::string_view key);
    // Empties an object or array (elements and members), keeping its kind.
    void RemoveAllKeys();
    void Reset();

    // Keyed members in key order (empty for every other kind).
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    int AsInt() const;
    unsigned int AsUInt() const;
    int64_t AsInt64() const;
    uint64_t AsUInt64() const;
    double AsDouble() const;
    bool AsBool() const;
    std::string AsString() const;
    // The text of a text value; "" for every other kind. Valid while the value is.
    const char* AsCString() const;

    // Implicit to every arithmetic type but the character types, so that
    // `int n = v;`, `bool b = v;` and `if (v)` work and `text = v;` still picks
    // the std::string conversion alone. The text pointer and the kind need a
    // cast: `(const char*)v`, `(_VariantType)v`.
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T> && !IsCharacter<T>, int> = 0>
    operator T() const {
        if constexpr (std::is_same_v<T, bool>) {
            return AsBool();
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(AsDouble());
        } else if constexpr (std::is_signed_v<T>) {
            const int64_t n = AsInt64();
            if (n < static_cast<int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
            if (n > static_cast<int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
            return static_cast<T>(n);
        } else {
            const uint64_t n = AsUInt64();
            if (n > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
            return static_cast<T>(n);
        }
    }
    operator std::string() const { return AsString(); }
    explicit operator const char*() const { return AsCString(); }
    explicit operator _VariantType() const { return m_type; }

    // Equal values: numbers of any kinds compare by value, objects member by
    // member and element by element; a null equals only a null.
    bool operator==(const AMFVariant& other) const;
    bool operator==(_VariantType kind) const { return m_type == kind; }
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
    bool operator==(T value) const { return *this == AMFVariant(value); }
    bool operator==(const char* text) const { return *this == AMFVariant(text); }
    bool operator==(const std::string& text) const { return *this == AMFVariant(text); }
    bool operator!=(const AMFVariant& other) const { return !(*this == other); }
    bool operator!=(_VariantType kind) const { return m_type != kind; }
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
    bool operator!=(T value) const { return !(*this == value); }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator!=(const std::string& text) const { return !(*this == text); }

    // Settings-file bytes (typed AMF0, see above). The second form appends to
    // `out`, so a caller that writes often can keep one buffer.
    std::string Serialize() const;
    void Serialize(std::string& out) const;
    static bool Deserialize(const std::string& bytes, AMFVariant& value);
    static bool Deserialize(const uint8_t* data, size_t size, AMFVariant& value);

    // One standard AMF0 value, appended to `out`.
    void EncodeAMF0(std::string& out) const;
    // Reads one standard AMF0 value at `p` (not past `end`) and moves `p` past
    // it. On failure returns false, leaves `p` where it was and `value` null.
    static bool DecodeAMF0(const uint8_t*& p, const uint8_t* end, AMFVariant& value);
    // A run of AMF0 values, as an RTMP command message carries them (name,
    // transaction id, command object, arguments).
    static void EncodeAMF0Sequence(const std::vector<AMFVariant>& values, std::string& out);
    // Reads values until the bytes end; false (and `values` empty) when any
    // value is malformed.
    static bool DecodeAMF0Sequence(const uint8_t* data, size_t size, std::vector<AMFVariant>& values);
    static bool DecodeAMF0Sequence(const std::string& bytes, std::vector<AMFVariant>& values);

    std::string SerializeToJSON() const;
    // Debug text: the JSON text with the kind of each number spelled out.
    std::string ToString() const;

    void swap(AMFVariant& other) noexcept;

    // The shared null that const reads of missing members return.
    static const AMFVariant& Null();

private:
    friend class AMF0Writer;
    friend class AMF0Reader;
    friend class JSONWriter;

    // An object's members and elements, in one allocation with room for the
    // members it was made for.
    struct Children {
        Members members;
        std::unique_ptr<std::deque<AMFVariant>> elements;  // made by the first element

        static Children* Make(size_t memberRoom);
        static void Free(Children* children) noexcept;
        std::deque<AMFVariant>& Elements() {
            if (!elements) elements = std::make_unique<std::deque<AMFVariant>>();
            return *elements;
        }
        const std::deque<AMFVariant>& Elements() const { return elements ? *elements : EmptyElements(); }
    };
    static const std::deque<AMFVariant>& EmptyElements();

    AMFVariant& Element(uint64_t index);
    const AMFVariant& ConstElement(uint64_t index) const;
    // Makes a null value an object, keeping an existing object; false for scalars.
    bool BecomeContainer();
    // Makes a null value an object or array with room for `memberRoom` members.
    void MakeContainer(bool array, size_t memberRoom);
    static AMFVariant& Detached();

    // The value lives in 24 bytes: a number, a pointer to the children, a text
    // of up to kInlineText bytes (and its terminating zero) in place, or a
    // pointer and length for a longer text. The kind and one more byte end it.
    static constexpr size_t kInlineText = 21;
    static constexpr uint8_t kTextOnHeap = 0xFF;

    template <typename T>
    T Load(size_t offset = 0) const {
        T v;
        std::memcpy(&v, m_bytes + offset, sizeof(T));
        return v;
    }
    template <typename T>
    void Store(T v, size_t offset = 0) {
        std::memcpy(m_bytes + offset, &v, sizeof(T));
    }
    // Only for objects (never null then).
    Children* Kids() const { return Load<Children*>(); }
    // The children of an object, null for every other kind.
    Children* KidsIfAny() const { return m_type == VT_Object ? Kids() : nullptr; }
    bool TextOnHeap() const { return m_aux == kTextOnHeap; }
    // Only for texts.
    const char* TextData() const { return TextOnHeap() ? Load<const char*>() : m_bytes; }
    size_t TextSize() const { return TextOnHeap() ? Load<size_t>(8) : m_aux; }
    std::string_view Text() const { return std::string_view(TextData(), TextSize()); }
    // Makes a null value this text.
    void SetText(const char* data, size_t size) {
        if (size > kInlineText) return SetLongText(data, size);
        SmallCopy(m_bytes, data, size);
        m_bytes[size] = '\0';
        m_aux = static_cast<uint8_t>(size);
        m_type = VT_String;
    }
    void SetLongText(const char* data, size_t size);
    // Frees what a text or object holds, leaving a null.
    void Release() noexcept;
    bool NeedsRelease() const { return m_type == VT_Object || (m_type == VT_String && TextOnHeap()); }

    alignas(8) char m_bytes[22] = {};
    uint8_t m_aux = 0;  // texts: the length in place, or kTextOnHeap; objects: whether an array
    _VariantType m_type = VT_Null;
};

inline void swap(AMFVariant& a, AMFVariant& b) noexcept { a.swap(b); }

// The parts of AMFMembers that readers call per member, inline here where
// the member type is complete.
inline AMFMembers::value_type* AMFMembers::NewSlot() {
    return m_nextSlot != m_slotsEnd ? m_nextSlot++ : NewSlotSlow();
}

inline AMFVariant& AMFMembers::Construct(value_type* slot, std::string_view key) {
    try {
        new (slot) value_type(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
    } catch (...) {
        LinkFree(slot);
        throw;
    }
    return slot->second;
}

inline AMFVariant& AMFMembers::AppendAfter(std::string_view key) {
    value_type* slot = NewSlot();
    AMFVariant& value = Construct(slot, key);
    m_sorted[m_size++] = slot;
    return value;
}
