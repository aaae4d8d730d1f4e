#include "AMF0Writer.h"

#include "AMF0Markers.h"
#include "ArrayIndexKey.h"
#include "AMFVariant.h"

#include <bit>

void AMF0Writer::WriteU16(uint16_t v) {
    WriteU8(static_cast<uint8_t>(v >> 8));
    WriteU8(static_cast<uint8_t>(v));
}

void AMF0Writer::WriteU32(uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    m_out.append(bytes, 4);
}

void AMF0Writer::WriteU64(uint64_t v) {
    char bytes[8];
    for (int i = 7; i >= 0; --i, v >>= 8) bytes[i] = static_cast<char>(v);
    m_out.append(bytes, 8);
}

void AMF0Writer::WriteDouble(double v) { WriteU64(std::bit_cast<uint64_t>(v)); }

void AMF0Writer::WriteKey(std::string_view key) {
    // AMF0 keys carry a 16-bit length; longer keys are cut (documented).
    if (key.size() > 0xFFFF) key = key.substr(0, 0xFFFF);
    WriteU16(static_cast<uint16_t>(key.size()));
    m_out.append(key.data(), key.size());
}

void AMF0Writer::WriteText(const std::string& text) {
    if (text.size() <= 0xFFFF) {
        WriteU8(AMF0Marker::kString);
        WriteU16(static_cast<uint16_t>(text.size()));
    } else {
        WriteU8(AMF0Marker::kLongString);
        WriteU32(static_cast<uint32_t>(text.size()));
    }
    m_out.append(text.data(), text.size() <= 0xFFFFFFFFu ? text.size() : 0xFFFFFFFFu);
}

void AMF0Writer::WriteMembersAndEnd(const AMFVariant& object) {
    for (const auto& [key, member] : object) {
        WriteKey(key);
        Write(member);
    }
    WriteU16(0);
    WriteU8(AMF0Marker::kObjectEnd);
}

void AMF0Writer::WriteContainer(const AMFVariant& value) {
    if (!value.IsArray()) {
        WriteU8(AMF0Marker::kObject);
        WriteMembersAndEnd(value);
        return;
    }
    const AMFVariant::Children& children = *value.m_children;
    const auto& elements = children.Elements();
    if (value.MemberCount() == 0) {
        WriteU8(AMF0Marker::kStrictArray);
        WriteU32(static_cast<uint32_t>(elements.size()));
        for (const AMFVariant& element : elements) Write(element);
        return;
    }
    if (m_mode == Mode::Typed) {
        WriteU8(AMF0Marker::kKeyedArray);
        WriteU32(static_cast<uint32_t>(elements.size()));
        for (const AMFVariant& element : elements) Write(element);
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

void AMF0Writer::Write(const AMFVariant& value) {
    switch (value.Type()) {
    case VT_Null: WriteU8(AMF0Marker::kNull); return;
    case VT_Bool:
        WriteU8(AMF0Marker::kBoolean);
        WriteU8(value.m_bool ? 1 : 0);
        return;
    case VT_Double:
        WriteU8(AMF0Marker::kNumber);
        WriteDouble(value.m_double);
        return;
    case VT_Date:
        WriteU8(AMF0Marker::kDate);
        WriteDouble(value.m_double);
        WriteU16(0);  // time zone: unused, always UTC
        return;
    case VT_String: WriteText(value.m_text); return;
    case VT_Object: WriteContainer(value); return;
    default: break;
    }
    // The other number kinds.
    if (m_mode == Mode::Standard) {
        WriteU8(AMF0Marker::kNumber);
        WriteDouble(value.AsDouble());
        return;
    }
    WriteU8(AMF0Marker::kTypedNumber);
    WriteU8(value.Type());
    WriteU64(value.Type() == VT_Float ? std::bit_cast<uint64_t>(value.m_double) : value.m_uint);
}
