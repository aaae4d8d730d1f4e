#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "AMFVariant.h"
#include "RtmpMessage.h"

// An invoke the server sends, written straight to its AMF0 bytes: the name,
// transaction 0, then the parameters ([null, ...]) one by one as they are
// added. Relays and rosters add values they already hold instead of copying
// them into a parameter array first (a copy is deep, and a roster is every
// participant's description).
class InvokeEncoder {
 public:
  explicit InvokeEncoder(const std::string& name);

  InvokeEncoder& Add(const AMFVariant& value);
  // Every element of a parameter array; an empty or non-array value stands for [null].
  InvokeEncoder& AddParameters(const AMFVariant& parameters);
  // A value already in AMF0.
  InvokeEncoder& AddEncoded(std::string_view amf0);
  // A strict array of `count` elements: the next `count` values added.
  InvokeEncoder& StartArray(uint32_t count);

  // Room for `bytes` more, so a long list is not copied as it grows.
  void Reserve(size_t bytes) { m_payload.reserve(m_payload.size() + bytes); }
  size_t Size() const { return m_payload.size(); }
  RtmpMessage Take();

 private:
  std::string m_payload;
};
