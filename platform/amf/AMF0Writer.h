#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

class AMFVariant;

// Writes AMFVariant values as AMF0 bytes. Standard mode writes what any RTMP
// peer reads; typed mode adds the settings-file extension that keeps the kind
// of every number and arrays with keyed members exactly.
class AMF0Writer {
public:
    enum class Mode { Standard, Typed };

    // Appends to `out`; `out` holds exactly the bytes written once the writer
    // is gone (until then it may be longer).
    AMF0Writer(std::string& out, Mode mode);
    ~AMF0Writer();
    AMF0Writer(const AMF0Writer&) = delete;
    AMF0Writer& operator=(const AMF0Writer&) = delete;

    // Appends one value.
    void Write(const AMFVariant& value);

private:
    // Room for n more bytes at m_p: the string grows in steps, not per byte.
    char* Room(size_t n) {
        if (static_cast<size_t>(m_end - m_p) < n) Grow(n);
        return m_p;
    }
    void Grow(size_t n);
    void WriteBytes(const char* data, size_t n);
    void WriteU8(uint8_t v) {
        *Room(1) = static_cast<char>(v);
        ++m_p;
    }
    void WriteU32(uint32_t v);
    void WriteKey(std::string_view key);
    void WriteText(std::string_view text);
    // Bytes a null, bool, number, date or text of up to 65535 bytes takes;
    // 0 for objects and longer texts.
    size_t ScalarRoom(const AMFVariant& value) const;
    // Writes such a value into room already checked; returns past it.
    char* PutScalar(char* p, const AMFVariant& value) const;
    void WriteMembersAndEnd(const AMFVariant& object);
    void WriteElements(const std::deque<AMFVariant>& elements);
    static void PrefetchOrder(const AMFVariant& object);
    void WriteContainer(const AMFVariant& value);

    std::string& m_out;
    Mode m_mode;
    char* m_p;    // next byte to write, inside m_out
    char* m_end;  // end of m_out's current length
};
