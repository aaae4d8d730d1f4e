#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "AMFVariant.h"
#include "RtmpMessage.h"

// An AMF0 command message: name, transaction id, command object, arguments.
// Named calls carry a null command object; the parameter array a caller
// passes ([null, a, b, ...]) is that command object followed by the arguments,
// and the same array is what the receiver gets back as "parameters".
struct RtmpCommand {
  std::string name;
  double transactionId = 0;
  AMFVariant commandObject;
  std::vector<AMFVariant> arguments;
  // The message stream it arrived on (publish, play and the other stream commands).
  uint32_t messageStreamId = 0;

  // False for a payload that is not AMF0, or lacks the name or transaction id.
  static bool Decode(const std::string& payload, RtmpCommand& out);
  std::string Encode() const;
  RtmpMessage ToMessage(uint32_t streamId = 0) const;

  static RtmpCommand FromCall(const std::string& name, const AMFVariant& parameters, double transactionId = 0);
  AMFVariant Parameters() const;
  // The invoke map handed to the media client's sink: {"invoke": {"functionName", "parameters"}}.
  AMFVariant ToInvoke() const;
};

// [null, values...]: the parameter array of a call or invoke.
AMFVariant MakeCallParameters(std::initializer_list<AMFVariant> values);

// {"level", "code", "description"}, the info object of _result, _error and onStatus.
AMFVariant MakeRtmpStatus(const char* level, const char* code, const std::string& description);
