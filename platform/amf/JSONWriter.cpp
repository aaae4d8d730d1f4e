#include "JSONWriter.h"

#include "AMFVariant.h"
#include "ArrayIndexKey.h"

#include <charconv>
#include <cmath>

namespace {

struct KindName {
    _VariantType kind;
    const char* name;
};

constexpr KindName kKindNames[] = {
    {VT_Int16, "Int16"},   {VT_Int32, "Int32"},   {VT_Int64, "Int64"},   {VT_Float, "Float"},
    {VT_UInt16, "UInt16"}, {VT_UInt32, "UInt32"}, {VT_UInt64, "UInt64"}, {VT_Date, "Date"},
};

// Length of the valid UTF-8 sequence at the start of `s`, 0 when invalid
// (overlong forms, surrogates and values above U+10FFFF are invalid).
size_t Utf8SequenceLength(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    size_t length;
    // Bounds of the second byte, narrowed below for four lead bytes. E0 80 80 would be overlong
    // and fails on low A0, ED A0 80 would be the surrogate U+D800 and fails on high 9F, and F4 90
    // 80 80 would be U+110000 and fails on high 8F.
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before byte(1) is read, since a text may end inside a sequence.
    if (s.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

void JSONWriter::WriteText(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    m_out.push_back('"');
    size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const size_t length = Utf8SequenceLength(text.substr(at));
            if (length == 0) {
                m_out += "\\ufffd";
                // Only one byte is skipped, so that a valid character after it is kept: E2 82 41
                // gives two replacements and then A.
                ++at;
            } else {
                m_out.append(text.data() + at, length);
                at += length;
            }
            continue;
        }
        switch (c) {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\b': m_out += "\\b"; break;
        case '\f': m_out += "\\f"; break;
        case '\n': m_out += "\\n"; break;
        case '\r': m_out += "\\r"; break;
        case '\t': m_out += "\\t"; break;
        default:
            if (c < 0x20) {
                m_out += "\\u00";
                m_out.push_back(kHex[c >> 4]);
                m_out.push_back(kHex[c & 15]);
            } else {
                m_out.push_back(static_cast<char>(c));
            }
        }
        ++at;
    }
    m_out.push_back('"');
}

void JSONWriter::WriteNumber(const AMFVariant& value) {
    char buffer[64];
    std::to_chars_result result{buffer, {}};
    if (value.IsInteger()) {
        result = value.AsInt64() < 0 ? std::to_chars(buffer, buffer + sizeof(buffer), value.AsInt64())
                                     : std::to_chars(buffer, buffer + sizeof(buffer), value.AsUInt64());
    } else {
        const double d = value.AsDouble();
        if (!std::isfinite(d)) {
            m_out += "null";  // JSON has no NaN or infinity
            return;
        }
        // Without a precision this gives the shortest digits that read back as the same double, so
        // 1.0 becomes 1.
        result = std::to_chars(buffer, buffer + sizeof(buffer), d);
    }
    m_out.append(buffer, result.ptr);
    if (m_mode != Mode::Debug) return;
    for (const KindName& kind : kKindNames) {
        if (kind.kind != value.Type()) continue;
        m_out += " (";
        m_out += kind.name;
        m_out += ')';
    }
}

void JSONWriter::Write(const AMFVariant& value) {
    switch (value.Type()) {
    case VT_Null: m_out += "null"; return;
    case VT_Bool: m_out += value.AsBool() ? "true" : "false"; return;
    case VT_String: WriteText(value.Text()); return;
    case VT_Object: break;
    default: WriteNumber(value); return;
    }
    const size_t count = value.MapSize();
    if (value.IsArray() && value.MemberCount() == 0) {
        m_out.push_back('[');
        for (size_t i = 0; i < count; ++i) {
            if (i) m_out.push_back(',');
            Write(value[i]);
        }
        m_out.push_back(']');
        return;
    }
    // An object, or an array with keyed members: its elements first, keyed by
    // index, as PHP's json_encode writes such an array.
    m_out.push_back('{');
    // Shared by both loops, so that a comma also parts the last element from the first member: one
    // element "e" and a member k give {"0":"e","k":true}.
    bool first = true;
    if (value.IsArray()) {
        for (size_t i = 0; i < count; ++i) {
            if (!first) m_out.push_back(',');
            first = false;
            // The key object is a temporary that lives until this statement ends, which is as long
            // as WriteText needs the view into its buffer.
            WriteText(ArrayIndexKey(i).View());
            m_out.push_back(':');
            Write(value[i]);
        }
    }
    for (const auto& [key, member] : value) {
        if (!first) m_out.push_back(',');
        first = false;
        WriteText(key);
        m_out.push_back(':');
        Write(member);
    }
    m_out.push_back('}');
}
