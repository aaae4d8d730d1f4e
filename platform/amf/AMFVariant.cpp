/*
 * Implements a 24-byte value that holds a null, a bool, a number, a text or an object, with
 * conversion, comparison and encoding. Numbers are widened to eight bytes when stored, so each
 * conversion first picks the family (signed, unsigned, floating) by kind and then loads that type.
 * Short texts sit inside the value, while longer texts and the children of an object are heap
 * blocks that it owns alone. Writers therefore store the payload first and set the kind last, and
 * whatever is held must be released before the kind is overwritten. Byte and JSON forms are handed
 * to reader and writer classes.
 */
#include "AMFVariant.h"

#include "AMF0Reader.h"
#include "AMF0Writer.h"
#include "ArrayIndexKey.h"
#include "JSONWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

bool IsSignedKind(_VariantType kind) { return kind == VT_Int16 || kind == VT_Int32 || kind == VT_Int64; }
bool IsUnsignedKind(_VariantType kind) { return kind == VT_UInt16 || kind == VT_UInt32 || kind == VT_UInt64; }
// A date counts as floating because its payload is a double too, so it converts and compares like
// any other number.
bool IsFloatingKind(_VariantType kind) { return kind == VT_Float || kind == VT_Double || kind == VT_Date; }

// Converts with clamping, because casting a double outside the range of T is undefined behaviour.
// For int16_t, 40000.0 gives 32767 and 3.9 gives 3; for an unsigned T anything below zero gives 0.
template <typename T>
T SaturateDouble(double d) {
    // NaN fails both comparisons below and would reach the cast, so it has to be caught first.
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    // max() of a 64-bit type rounds up to 2^64 or 2^63 as a double, so compare with >=.
    if (d >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(d);
}

// The leading decimal number of a text, as atoi/strtod read it: blanks and a
// '+' skipped, anything after the number ignored.
std::string_view NumberPrefix(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
    // std::from_chars accepts a leading '-' but not a '+', so the plus is dropped here. The tail
    // after the number stays in the view; from_chars stops there by itself.
    if (at < text.size() && text[at] == '+') ++at;
    return text.substr(at);
}

// "12px" gives 12, and a text with no number at the front, such as "abc", gives 0.
double TextToDouble(std::string_view text) {
    const std::string_view digits = NumberPrefix(text);
    double d = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), d);
    return result.ec == std::errc() ? d : 0.0;
}

// Tries an exact integer parse first, since a trip through double would lose digits above 2^53.
// The double route is only for texts whose integer part is not the whole number.
template <typename T>
T TextToInteger(std::string_view text) {
    const std::string_view digits = NumberPrefix(text);
    T n = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (result.ec == std::errc()) {
        // The integer parse of "1e3" stops at the 'e' with n = 1, so the text is read again as a
        // double, giving 1000; "3.5" gives 3.
        if (result.ptr < digits.data() + digits.size() && (*result.ptr == '.' || *result.ptr == 'e' || *result.ptr == 'E'))
            return SaturateDouble<T>(TextToDouble(text));  // "3.5", "1e3"
        return n;
    }
    // Too many digits for T: clamp towards the sign. "99999999999999999999" as int64_t gives the
    // maximum.
    if (result.ec == std::errc::result_out_of_range)
        return digits.front() == '-' ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    // from_chars takes no '-' for an unsigned type, so "-5" arrives here as unparsable and becomes
    // 0.
    if (!digits.empty() && digits.front() == '-' && std::is_unsigned_v<T>) return 0;
    return SaturateDouble<T>(TextToDouble(text));  // ".5"
}

// to_chars writes no terminating zero, so the length comes from the returned pointer. For a double
// it picks the shortest text that reads back as the same value; 64 bytes hold that and any 64-bit
// integer.
template <typename T>
std::string NumberToText(T n) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), n);
    return std::string(buffer, result.ptr);
}

// Whether a double holds exactly the value of an integer kind.
bool DoubleEqualsInteger(double d, const AMFVariant& integer) {
    // Infinity passes this test, as trunc leaves it unchanged; the range checks below reject it.
    if (!(d == std::trunc(d))) return false;  // a fraction, or NaN
    // Compares as integers, not as doubles: 9007199254740993 would round to 9007199254740992.0 and
    // wrongly match it. The range test must come before the cast, and its upper bound is exclusive
    // because 2^63 itself does not fit.
    if (IsSignedKind(integer.Type()))
        return d >= -0x1p63 && d < 0x1p63 && static_cast<int64_t>(d) == integer.AsInt64();
    return d >= 0 && d < 0x1p64 && static_cast<uint64_t>(d) == integer.AsUInt64();
}

// Compares by value across widths and signedness. Two floating kinds compare as doubles, so NaN
// equals nothing, not even itself.
bool NumbersEqual(const AMFVariant& a, const AMFVariant& b) {
    const bool floatingA = IsFloatingKind(a.Type()), floatingB = IsFloatingKind(b.Type());
    if (floatingA && floatingB) return a.AsDouble() == b.AsDouble();
    if (floatingA) return DoubleEqualsInteger(a.AsDouble(), b);
    if (floatingB) return DoubleEqualsInteger(b.AsDouble(), a);
    // Signs are settled first because AsUInt64 turns negatives into 0, which would make -1 equal
    // to 0. Once both are non-negative, the unsigned form holds either one exactly.
    const bool negativeA = IsSignedKind(a.Type()) && a.AsInt64() < 0;
    const bool negativeB = IsSignedKind(b.Type()) && b.AsInt64() < 0;
    if (negativeA != negativeB) return false;
    return negativeA ? a.AsInt64() == b.AsInt64() : a.AsUInt64() == b.AsUInt64();
}

}  // namespace

// A roster of a thousand objects is tens of thousands of these: every byte counts.
static_assert(sizeof(AMFVariant) == 24);

AMFVariant::AMFVariant() noexcept = default;
AMFVariant::AMFVariant(bool value) noexcept : m_type(VT_Bool) { Store(value); }
// Each integer is widened to 64 bits of its own signedness, so readers need only the family of the
// kind and not its width.
AMFVariant::AMFVariant(short value) noexcept : m_type(VT_Int16) { Store<int64_t>(value); }
AMFVariant::AMFVariant(unsigned short value) noexcept : m_type(VT_UInt16) { Store<uint64_t>(value); }
AMFVariant::AMFVariant(int value) noexcept : m_type(VT_Int32) { Store<int64_t>(value); }
AMFVariant::AMFVariant(unsigned int value) noexcept : m_type(VT_UInt32) { Store<uint64_t>(value); }
AMFVariant::AMFVariant(long value) noexcept : m_type(VT_Int64) { Store<int64_t>(value); }
AMFVariant::AMFVariant(unsigned long value) noexcept : m_type(VT_UInt64) { Store<uint64_t>(value); }
AMFVariant::AMFVariant(long long value) noexcept : m_type(VT_Int64) { Store<int64_t>(value); }
AMFVariant::AMFVariant(unsigned long long value) noexcept : m_type(VT_UInt64) { Store<uint64_t>(value); }
// Kept as a double, so 0.1f reads back as the double nearest to that float and not as 0.1.
AMFVariant::AMFVariant(float value) noexcept : m_type(VT_Float) { Store<double>(value); }
AMFVariant::AMFVariant(double value) noexcept : m_type(VT_Double) { Store(value); }
// A null pointer becomes an empty text, not a null value.
AMFVariant::AMFVariant(const char* text) : AMFVariant(std::string_view(text ? text : "")) {}
AMFVariant::AMFVariant(const std::string& text) : AMFVariant(std::string_view(text)) {}
// The characters are copied even from an rvalue; the string's own buffer is never taken over.
AMFVariant::AMFVariant(std::string&& text) : AMFVariant(std::string_view(text)) {}
AMFVariant::AMFVariant(std::string_view text) { SetText(text.data(), text.size()); }

// Deep copy. The kind is set only once the payload is complete, and kinds that own nothing are
// copied as raw bytes.
AMFVariant::AMFVariant(const AMFVariant& other) {
    switch (other.m_type) {
    case VT_String: SetText(other.TextData(), other.TextSize()); return;
    case VT_Object: {
        const Children& theirs = *other.Kids();
        // Sized for exactly the members about to be copied, so they can share the allocation of
        // the record.
        Children* mine = Children::Make(theirs.members.size());
        try {
            mine->members.CopyFrom(theirs.members);
            if (theirs.elements) mine->elements = std::make_unique<std::deque<AMFVariant>>(*theirs.elements);
        } catch (...) {
            // The destructor does not run for a constructor that throws, so the half-filled
            // children must be freed by hand.
            Children::Free(mine);
            throw;
        }
        Store(mine);
        m_aux = other.m_aux;
        m_type = VT_Object;
        return;
    }
    default: std::memcpy(static_cast<void*>(this), &other, sizeof(AMFVariant)); return;
    }
}

// Allocates the record and room for `memberRoom` members as one piece. Nothing after the
// allocation can throw, so the raw memory is not lost on the way.
AMFVariant::Children* AMFVariant::Children::Make(size_t memberRoom) {
    // The block of members follows the record directly.
    static_assert(sizeof(Children) % alignof(AMFMembers::value_type) == 0);
    void* memory = ::operator new(sizeof(Children) + Members::PlacedBlockBytes(memberRoom));
    auto* children = new (memory) Children();
    children->members.AdoptPlacedBlock(static_cast<char*>(memory) + sizeof(Children), memberRoom);
    return children;
}

// Counterpart of Make: the memory came from a raw operator new, so destruction and release are
// separate steps. The members must be destroyed first, as their first block lies inside this
// memory.
void AMFVariant::Children::Free(Children* children) noexcept {
    children->~Children();
    ::operator delete(children);
}

// Lays out the pointer in bytes 0-7 and the length in bytes 8-15. The allocation comes first, so
// if it throws the value is still null. One extra byte holds the terminating zero that AsCString
// callers rely on.
void AMFVariant::SetLongText(const char* data, size_t size) {
    char* heap = static_cast<char*>(::operator new(size + 1));
    std::memcpy(heap, data, size);
    heap[size] = '\0';
    Store<const char*>(heap);
    Store(size, 8);
    // 0xFF cannot be mistaken for an in-place length, which is at most 21.
    m_aux = kTextOnHeap;
    m_type = VT_String;
}

void AMFVariant::Release() noexcept {
    if (m_type == VT_Object) {
        Children* children = Kids();
        // Unlinked first: freeing the children never sees this value half gone.
        m_type = VT_Null;
        m_aux = 0;
        Children::Free(children);
    } else if (m_type == VT_String && TextOnHeap()) {
        ::operator delete(const_cast<char*>(Load<const char*>()));
    }
    m_type = VT_Null;
    m_aux = 0;
}

// Clamps to the kind, unlike MakeInteger: 70000.0 as VT_Int16 gives 32767. A kind that is not
// numeric produces a VT_Double.
AMFVariant AMFVariant::MakeNumber(_VariantType kind, double value) {
    AMFVariant v;
    switch (kind) {
    case VT_Int16: return MakeInteger(kind, SaturateDouble<int16_t>(value));
    case VT_Int32: return MakeInteger(kind, SaturateDouble<int32_t>(value));
    case VT_Int64: return MakeInteger(kind, SaturateDouble<int64_t>(value));
    case VT_UInt16: return MakeInteger(kind, SaturateDouble<uint16_t>(value));
    case VT_UInt32: return MakeInteger(kind, SaturateDouble<uint32_t>(value));
    // Stored directly because MakeInteger takes an int64_t, which cannot carry values from 2^63
    // up.
    case VT_UInt64:
        v.m_type = kind;
        v.Store(SaturateDouble<uint64_t>(value));
        return v;
    // Rounded through float first, so the value matches what the float constructor would have
    // stored.
    case VT_Float: v.Store(static_cast<double>(static_cast<float>(value))); break;
    default: v.Store(value); break;
    }
    v.m_type = IsFloatingKind(kind) ? kind : VT_Double;
    return v;
}

// Keeps the low bits of the kind's width: 70000 as VT_Int16 gives 4464 (70000 - 65536), and -1 as
// VT_UInt32 gives 4294967295.
AMFVariant AMFVariant::MakeInteger(_VariantType kind, int64_t value) {
    AMFVariant v;
    v.m_type = kind;
    switch (kind) {
    case VT_Int16: v.Store<int64_t>(static_cast<int16_t>(value)); break;
    case VT_Int32: v.Store<int64_t>(static_cast<int32_t>(value)); break;
    case VT_Int64: v.Store<int64_t>(value); break;
    case VT_UInt16: v.Store<uint64_t>(static_cast<uint16_t>(value)); break;
    case VT_UInt32: v.Store<uint64_t>(static_cast<uint32_t>(value)); break;
    case VT_UInt64: v.Store<uint64_t>(static_cast<uint64_t>(value)); break;
    // Floating kinds are handled by MakeNumber, which calls back here only for integer kinds, so
    // the two do not loop.
    default: return MakeNumber(kind, static_cast<double>(value));
    }
    return v;
}

AMFVariant AMFVariant::MakeObject() {
    AMFVariant v;
    v.BecomeContainer();
    return v;
}

AMFVariant AMFVariant::MakeArray() {
    AMFVariant v;
    v.IsArray(true);
    return v;
}

// Copy and swap: if the copy throws, this value is unchanged, and the old content is freed with
// the temporary. This is what makes `v = v["a"]` work.
AMFVariant& AMFVariant::operator=(const AMFVariant& other) {
    // Copy first: `other` may live inside this value.
    if (this != &other) AMFVariant(other).swap(*this);
    return *this;
}

AMFVariant& AMFVariant::operator=(AMFVariant&& other) noexcept {
    // Move out first: `other` may live inside this value, which the swap
    // then hands to the temporary to free.
    if (this != &other) AMFVariant(std::move(other)).swap(*this);
    return *this;
}

void AMFVariant::swap(AMFVariant& other) noexcept {
    // Every kind is self-contained in its bytes (an inline text included).
    alignas(AMFVariant) char held[sizeof(AMFVariant)];
    std::memcpy(held, static_cast<void*>(this), sizeof(AMFVariant));
    std::memcpy(static_cast<void*>(this), &other, sizeof(AMFVariant));
    std::memcpy(static_cast<void*>(&other), held, sizeof(AMFVariant));
}

bool AMFVariant::IsNumber() const { return IsInteger() || IsFloatingKind(m_type); }
bool AMFVariant::IsInteger() const { return IsSignedKind(m_type) || IsUnsignedKind(m_type); }

const std::deque<AMFVariant>& AMFVariant::EmptyElements() {
    static const std::deque<AMFVariant> empty;
    return empty;
}

// One shared instance for all const misses, so a caller may hold the reference but must not tell
// values apart by its address.
const AMFVariant& AMFVariant::Null() {
    static const AMFVariant null;
    return null;
}

// One scratch value per thread, reset on each call. Two detached references on the same thread are
// thus the same object, and a write to it is gone after the next call.
AMFVariant& AMFVariant::Detached() {
    thread_local AMFVariant scratch;
    scratch.Reset();
    return scratch;
}

// True when the value can now take children. Scalars are refused rather than replaced, so a stray
// index does not destroy a number or text.
bool AMFVariant::BecomeContainer() {
    if (m_type == VT_Object) return true;
    if (m_type != VT_Null) return false;
    // Room for a few members at once: objects built in code mostly get some.
    MakeContainer(false, 4);
    return true;
}

// The value must be null: the payload bytes are overwritten without freeing what they held. If
// Make throws, the value stays null.
void AMFVariant::MakeContainer(bool array, size_t memberRoom) {
    Store(Children::Make(memberRoom));
    m_aux = array ? 1 : 0;
    m_type = VT_Object;
}

AMFVariant& AMFVariant::operator[](std::string_view key) {
    if (!BecomeContainer()) return Detached();
    return Kids()->members[key];
}

// Uses find, so reading a missing key neither adds it nor turns a null into an object.
const AMFVariant& AMFVariant::operator[](std::string_view key) const {
    const Children* children = KidsIfAny();
    if (!children) return Null();
    const auto it = children->members.find(key);
    return it == children->members.end() ? Null() : it->second;
}

AMFVariant& AMFVariant::Element(uint64_t index) {
    if (!BecomeContainer()) return Detached();
    // An object becomes an array just by this flag; its keyed members stay beside the elements.
    m_aux = 1;
    auto& elements = Kids()->Elements();
    while (elements.size() <= index) elements.emplace_back();
    // Index 2 on an empty array first appends three nulls. Growing a deque at its end keeps
    // references to earlier elements valid.
    return elements[index];
}

// Past the end this reads as null, where the non-const form would grow the array.
const AMFVariant& AMFVariant::ConstElement(uint64_t index) const {
    // A scalar has no children: test before dereferencing.
    if (!IsArray()) return Null();
    const Children& children = *Kids();
    if (index >= children.Elements().size()) return Null();
    return children.Elements()[index];
}

void AMFVariant::IsArray(bool array) {
    if (array) {
        // A scalar is reset to null and then picked up by the next line, while an existing object
        // skips both and only gets the flag.
        if (m_type != VT_Object) Reset();
        if (m_type == VT_Null) MakeContainer(true, 0);
        m_aux = 1;
        return;
    }
    if (!IsArray()) return;
    Children& children = *Kids();
    auto& elements = children.Elements();
    // Element i is moved to the key of its index, replacing a member that already has that key.
    // Members sort by bytes, so a later walk meets "10" before "2".
    for (size_t i = 0; i < elements.size(); ++i) children.members[ArrayIndexKey(i).View()] = std::move(elements[i]);
    children.elements.reset();
    m_aux = 0;
}

// Copies before anything is appended, so `value` may be an element of this same array.
bool AMFVariant::PushToArray(const AMFVariant& value) { return PushToArray(AMFVariant(value)); }

bool AMFVariant::PushToArray(AMFVariant&& value) {
    if (!BecomeContainer()) return false;
    m_aux = 1;
    Kids()->Elements().push_back(std::move(value));
    return true;
}

// The flag chooses what is counted: an array with two elements and three keyed members gives 2
// here and 3 from MemberCount.
size_t AMFVariant::MapSize() const {
    const Children* children = KidsIfAny();
    if (!children) return 0;
    return m_aux ? children->Elements().size() : children->members.size();
}

size_t AMFVariant::MemberCount() const {
    const Children* children = KidsIfAny();
    return children ? children->members.size() : 0;
}

bool AMFVariant::HasKey(std::string_view key) const {
    const Children* children = KidsIfAny();
    return children && children->members.contains(key);
}

// Only keyed members are searched; the elements of an array cannot be removed by their index this
// way.
bool AMFVariant::RemoveKey(std::string_view key) {
    Children* children = KidsIfAny();
    return children && children->members.erase(key);
}

void AMFVariant::RemoveAllKeys() {
    Children* children = KidsIfAny();
    if (!children) return;
    // Taken out before they are destroyed, as Reset does.
    AMFMembers members(std::move(children->members));
    // Both locals are destroyed on return, while the children record that holds the members' first
    // block is still alive. The kind and array flag are untouched, so an emptied array remains an
    // array.
    std::unique_ptr<std::deque<AMFVariant>> elements(std::move(children->elements));
}

// For numbers and in-place texts only the kind and length are cleared; the old payload bytes
// remain but are not read under VT_Null.
void AMFVariant::Reset() {
    if (NeedsRelease()) Release();
    m_type = VT_Null;
    m_aux = 0;
}

namespace {
// Gives scalars and nulls something to iterate over. begin() and end() must both fall back to this
// same object, or the two iterators would not compare equal and a loop would run off.
AMFVariant::Members& EmptyMembers() {
    static AMFVariant::Members empty;  // never written: begin() == end()
    return empty;
}
}  // namespace

AMFVariant::iterator AMFVariant::begin() { return (KidsIfAny() ? Kids()->members : EmptyMembers()).begin(); }
AMFVariant::iterator AMFVariant::end() { return (KidsIfAny() ? Kids()->members : EmptyMembers()).end(); }
AMFVariant::const_iterator AMFVariant::begin() const {
    return (KidsIfAny() ? Kids()->members : EmptyMembers()).cbegin();
}
AMFVariant::const_iterator AMFVariant::end() const {
    return (KidsIfAny() ? Kids()->members : EmptyMembers()).cend();
}

int64_t AMFVariant::AsInt64() const {
    if (IsSignedKind(m_type)) return Load<int64_t>();
    // The comparison is made unsigned, before the cast, so values above INT64_MAX clamp instead of
    // turning negative.
    if (IsUnsignedKind(m_type)) return Load<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(Load<uint64_t>());
    if (IsFloatingKind(m_type)) return SaturateDouble<int64_t>(Load<double>());
    if (m_type == VT_Bool) return Load<bool>() ? 1 : 0;
    if (m_type == VT_String) return TextToInteger<int64_t>(Text());
    return 0;
}

uint64_t AMFVariant::AsUInt64() const {
    if (IsSignedKind(m_type)) return Load<int64_t>() < 0 ? 0 : static_cast<uint64_t>(Load<int64_t>());
    if (IsUnsignedKind(m_type)) return Load<uint64_t>();
    if (IsFloatingKind(m_type)) return SaturateDouble<uint64_t>(Load<double>());
    if (m_type == VT_Bool) return Load<bool>() ? 1 : 0;
    if (m_type == VT_String) return TextToInteger<uint64_t>(Text());
    return 0;
}

// Clamps the 64-bit result, so 3000000000 gives 2147483647 whatever kind it was stored as.
int AMFVariant::AsInt() const {
    const int64_t n = AsInt64();
    return n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

// Goes through the unsigned conversion, so a negative number gives 0 and not a large wrapped
// value.
unsigned int AMFVariant::AsUInt() const {
    const uint64_t n = AsUInt64();
    return n > UINT32_MAX ? UINT32_MAX : static_cast<unsigned int>(n);
}

// Integers beyond 2^53 are rounded to the nearest double, which is why equality does not compare
// mixed kinds this way.
double AMFVariant::AsDouble() const {
    if (IsSignedKind(m_type)) return static_cast<double>(Load<int64_t>());
    if (IsUnsignedKind(m_type)) return static_cast<double>(Load<uint64_t>());
    if (IsFloatingKind(m_type)) return Load<double>();
    if (m_type == VT_Bool) return Load<bool>() ? 1.0 : 0.0;
    if (m_type == VT_String) return TextToDouble(Text());
    return 0.0;
}

bool AMFVariant::AsBool() const {
    if (m_type == VT_Bool) return Load<bool>();
    // NaN != 0.0 is true, so NaN needs its own test to count as false.
    if (IsFloatingKind(m_type)) return Load<double>() != 0.0 && !std::isnan(Load<double>());
    // Loading a signed payload as unsigned is fine here: only whether any bit is set matters.
    if (IsInteger()) return Load<uint64_t>() != 0;
    if (m_type == VT_String) {
        // Exactly "true" in any letter case, otherwise the leading number decides: "0.5" is true,
        // "0" and "yes" are false.
        if (TextSize() == 4 && strncasecmp(TextData(), "true", 4) == 0) return true;
        return AsDouble() != 0.0;
    }
    return false;
}

std::string AMFVariant::AsString() const {
    if (m_type == VT_String) return std::string(Text());
    if (IsSignedKind(m_type)) return NumberToText(Load<int64_t>());
    if (IsUnsignedKind(m_type)) return NumberToText(Load<uint64_t>());
    if (IsFloatingKind(m_type)) {
        // Spelled out by hand so that a NaN with its sign bit set also reads "nan".
        if (std::isnan(Load<double>())) return "nan";
        if (std::isinf(Load<double>())) return Load<double>() < 0 ? "-inf" : "inf";
        return NumberToText(Load<double>());
    }
    if (m_type == VT_Bool) return Load<bool>() ? "true" : "false";
    return std::string();
}

// A text of up to 21 bytes lies inside the value itself, so the pointer stops being valid when the
// value is moved, swapped or assigned, not just when it is destroyed.
const char* AMFVariant::AsCString() const { return m_type == VT_String ? TextData() : ""; }

bool AMFVariant::operator==(const AMFVariant& other) const {
    // Must precede the kind test, so that an int 5 equals a double 5.0. A bool is not a number
    // here: true does not equal 1.
    if (IsNumber() && other.IsNumber()) return NumbersEqual(*this, other);
    if (m_type != other.m_type) return false;
    switch (m_type) {
    case VT_Null: return true;
    case VT_Bool: return Load<bool>() == other.Load<bool>();
    case VT_String: return Text() == other.Text();
    case VT_Object:
    {
        const Children& mine = *Kids();
        const Children& theirs = *other.Kids();
        // Recurses through the children. The array flag counts, so an empty array and an empty
        // object differ.
        return IsArray() == other.IsArray() && mine.Elements() == theirs.Elements() && mine.members == theirs.members;
    }
    default: return false;
    }
}

std::string AMFVariant::Serialize() const {
    // Written into a buffer kept per thread and copied out once at its final
    // size: growing a fresh string step by step costs more than the encoding.
    thread_local std::string scratch;
    // The overload below appends, so bytes left from the previous call have to be dropped; clear()
    // keeps the capacity for reuse.
    scratch.clear();
    Serialize(scratch);
    std::string out(scratch);
    // Swapping with an empty string releases the memory, which clear() would not. The limit is 1
    // MiB of capacity per thread.
    if (scratch.capacity() > (size_t(1) << 20)) std::string().swap(scratch);  // keep no large buffer
    return out;
}

void AMFVariant::Serialize(std::string& out) const { AMF0Writer(out, AMF0Writer::Mode::Typed).Write(*this); }

bool AMFVariant::Deserialize(const std::string& bytes, AMFVariant& value) {
    return Deserialize(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), value);
}

bool AMFVariant::Deserialize(const uint8_t* data, size_t size, AMFVariant& value) {
    // Reset comes before reading, so `data` must not point into the text held by `value`.
    value.Reset();
    AMF0Reader reader(data, data + size, AMF0Reader::Mode::Typed);
    // Settings bytes hold exactly one value; anything after it is damage.
    if (!reader.Read(value) || !reader.AtEnd()) {
        // A failed read may have filled part of the value; the caller gets a null instead of a
        // fragment.
        value.Reset();
        return false;
    }
    return true;
}

void AMFVariant::EncodeAMF0(std::string& out) const { AMF0Writer(out, AMF0Writer::Mode::Standard).Write(*this); }

bool AMFVariant::DecodeAMF0(const uint8_t*& p, const uint8_t* end, AMFVariant& value) {
    value.Reset();
    // An empty range (p == end) passes this check and is left for the reader to judge.
    if (!p || p > end) return false;
    AMF0Reader reader(p, end, AMF0Reader::Mode::Standard);
    if (!reader.Read(value)) {
        value.Reset();
        return false;
    }
    // Moved only after a full read, so a caller can decode value after value with the same
    // pointer.
    p = reader.Position();
    return true;
}

void AMFVariant::EncodeAMF0Sequence(const std::vector<AMFVariant>& values, std::string& out) {
    AMF0Writer writer(out, AMF0Writer::Mode::Standard);
    for (const AMFVariant& value : values) writer.Write(value);
}

// All or nothing: one malformed value discards those already read. Empty input is a success with
// no values.
bool AMFVariant::DecodeAMF0Sequence(const uint8_t* data, size_t size, std::vector<AMFVariant>& values) {
    values.clear();
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    // DecodeAMF0 moves `p` past each value, which is what brings the loop to its end.
    while (p < end) {
        AMFVariant value;
        if (!DecodeAMF0(p, end, value)) {
            values.clear();
            return false;
        }
        values.push_back(std::move(value));
    }
    return true;
}

bool AMFVariant::DecodeAMF0Sequence(const std::string& bytes, std::vector<AMFVariant>& values) {
    return DecodeAMF0Sequence(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), values);
}

std::string AMFVariant::SerializeToJSON() const {
    std::string out;
    JSONWriter(out, JSONWriter::Mode::Plain).Write(*this);
    return out;
}

std::string AMFVariant::ToString() const {
    std::string out;
    JSONWriter(out, JSONWriter::Mode::Debug).Write(*this);
    return out;
}
