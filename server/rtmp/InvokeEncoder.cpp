/*
 * Collects one AMF0 command in a single growing byte string, so values must be added in wire
 * order, and hands it over as an RTMP message.
 */
#include "InvokeEncoder.h"

#include "AMF0Markers.h"

InvokeEncoder::InvokeEncoder(const std::string& name) {
  AMFVariant(name).EncodeAMF0(m_payload);
  AMFVariant(0.0).EncodeAMF0(m_payload);
}

InvokeEncoder& InvokeEncoder::Add(const AMFVariant& value) {
  value.EncodeAMF0(m_payload);
  return *this;
}

InvokeEncoder& InvokeEncoder::AddParameters(const AMFVariant& parameters) {
  const size_t count = parameters.IsArray() ? parameters.MapSize() : 0;
  if (count == 0) return Add(AMFVariant());
  for (size_t i = 0; i < count; ++i) Add(parameters[i]);
  return *this;
}

InvokeEncoder& InvokeEncoder::AddEncoded(std::string_view amf0) {
  m_payload.append(amf0);
  return *this;
}

InvokeEncoder& InvokeEncoder::StartArray(uint32_t count) {
  m_payload.push_back(char(AMF0Marker::kStrictArray));
  // The count goes big-endian: 258 gives the bytes 0, 0, 1, 2.
  for (int shift = 24; shift >= 0; shift -= 8) m_payload.push_back(char(count >> shift));
  return *this;
}

RtmpMessage InvokeEncoder::Take() {
  RtmpMessage message;
  message.type = RTMP_COMMAND_AMF0;
  message.chunkStreamId = RTMP_CSID_COMMAND;
  message.payload = std::move(m_payload);
  // A moved-from string has no promised content; after this the encoder holds nothing, not even
  // the name.
  m_payload.clear();
  return message;
}
