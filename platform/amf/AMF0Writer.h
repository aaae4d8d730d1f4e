#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class AMFVariant;

// Writes AMFVariant values as AMF0 bytes. Standard mode writes what any RTMP
// peer reads; typed mode adds the settings-file extension that keeps the kind
// of every number and arrays with keyed members exactly.
class AMF0Writer {
public:
    enum class Mode { Standard, Typed };

    AMF0Writer(std::string& out, Mode mode) : m_out(out), m_mode(mode) {}

    // Appends one value.
    void Write(const AMFVariant& value);

private:
    void WriteU8(uint8_t v) { m_out.push_back(static_cast<char>(v)); }
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteU64(uint64_t v);
    void WriteDouble(double v);
    void WriteKey(std::string_view key);
    void WriteText(const std::string& text);
    void WriteMembersAndEnd(const AMFVariant& object);
    void WriteContainer(const AMFVariant& value);

    std::string& m_out;
    Mode m_mode;
};
