#pragma once

#include "AMFVariant.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Reads AMF0 bytes into AMFVariant values, checking every length against the
// bytes left and the nesting against AMFVariant::kMaxDepth. Standard mode reads
// what RTMP peers send; typed mode also reads the settings-file extension.
class AMF0Reader {
public:
    enum class Mode { Standard, Typed };

    AMF0Reader(const uint8_t* begin, const uint8_t* end, Mode mode) : m_p(begin), m_end(end), m_mode(mode) {}

    // Reads one value into `value` (which must be null). False on malformed,
    // truncated or too deeply nested bytes; the position is then unspecified.
    bool Read(AMFVariant& value) { return ReadValue(value, 0); }

    const uint8_t* Position() const { return m_p; }
    bool AtEnd() const { return m_p == m_end; }

private:
    size_t Left() const { return static_cast<size_t>(m_end - m_p); }
    bool ReadU8(uint8_t& v);
    bool ReadU16(uint16_t& v);
    bool ReadU32(uint32_t& v);
    bool ReadU64(uint64_t& v);
    // Makes the null `value` a text of the next `length` bytes.
    bool ReadText(size_t length, AMFVariant& value);
    // Room for the next object at `depth`: as many members as the last one there.
    size_t ExpectedMembers(int depth);
    bool ReadValue(AMFVariant& value, int depth);
    bool ReadTypedNumber(AMFVariant& value);
    bool ReadElements(AMFVariant& array, int depth);
    // Keyed members up to the object end. With `indexKeys`, keys "0", "1", ...
    // in order become elements (the ECMA array of a standard writer).
    bool ReadMembers(AMFVariant& object, int depth, bool indexKeys);

    const uint8_t* m_p;
    const uint8_t* m_end;
    Mode m_mode;
    // How many members the last object at each depth had: the room the next
    // one there gets at once (records of one kind come in runs).
    std::vector<uint32_t> m_lastCount;
};
