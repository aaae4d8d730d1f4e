#pragma once

#include <cstdint>

// Type markers of AMF0 (the standard ones) and of the typed extension that
// settings files use (0xE0, 0xE1: outside the standard's range, so a standard
// reader refuses them rather than misreading them).
namespace AMF0Marker {
constexpr uint8_t kNumber = 0x00;
constexpr uint8_t kBoolean = 0x01;
constexpr uint8_t kString = 0x02;
constexpr uint8_t kObject = 0x03;
constexpr uint8_t kMovieClip = 0x04;  // reserved
constexpr uint8_t kNull = 0x05;
constexpr uint8_t kUndefined = 0x06;
constexpr uint8_t kReference = 0x07;
constexpr uint8_t kEcmaArray = 0x08;
constexpr uint8_t kObjectEnd = 0x09;
constexpr uint8_t kStrictArray = 0x0A;
constexpr uint8_t kDate = 0x0B;
constexpr uint8_t kLongString = 0x0C;
constexpr uint8_t kUnsupported = 0x0D;
constexpr uint8_t kRecordSet = 0x0E;  // reserved
constexpr uint8_t kXmlDocument = 0x0F;
constexpr uint8_t kTypedObject = 0x10;
constexpr uint8_t kAvmPlus = 0x11;  // switch to AMF3

// Typed extension: kind code, then eight big-endian bytes.
constexpr uint8_t kTypedNumber = 0xE0;
// Typed extension: 32-bit element count, the elements, then keyed members up
// to an object end.
constexpr uint8_t kKeyedArray = 0xE1;
}  // namespace AMF0Marker
