/*
 * Converts AMF0 command payloads to and from a struct, and that struct to and from one flat
 * parameter array. FromCall splits the array and Parameters joins it again, while ToMessage wraps
 * the encoded bytes for the command chunk stream. All of them rely on the command object standing
 * ahead of the arguments.
 */
#include "RtmpCommand.h"

bool RtmpCommand::Decode(const std::string& payload, RtmpCommand& out) {
  std::vector<AMFVariant> values;
  if (!AMFVariant::DecodeAMF0Sequence(payload, values)) return false;
  // Checked before out is touched, so a refused payload leaves the caller's struct as it was.
  if (values.size() < 2 || values[0].Type() != VT_String || !values[1].IsNumber()) return false;
  out.name = values[0].AsString();
  out.transactionId = values[1].AsDouble();
  out.commandObject = values.size() > 2 ? std::move(values[2]) : AMFVariant();
  out.arguments.clear();
  for (size_t i = 3; i < values.size(); ++i) out.arguments.push_back(std::move(values[i]));
  return true;
}

std::string RtmpCommand::Encode() const {
  std::vector<AMFVariant> values;
  values.reserve(3 + arguments.size());
  values.emplace_back(name);
  values.emplace_back(transactionId);
  // Written even when it was never set, because Decode takes arguments from the fourth value on.
  values.push_back(commandObject);
  values.insert(values.end(), arguments.begin(), arguments.end());
  std::string out;
  AMFVariant::EncodeAMF0Sequence(values, out);
  return out;
}

RtmpMessage RtmpCommand::ToMessage(uint32_t streamId) const {
  RtmpMessage message;
  message.type = RTMP_COMMAND_AMF0;
  message.chunkStreamId = RTMP_CSID_COMMAND;
  message.streamId = streamId;
  message.payload = Encode();
  return message;
}

RtmpCommand RtmpCommand::FromCall(const std::string& name, const AMFVariant& parameters, double transactionId) {
  RtmpCommand command;
  command.name = name;
  command.transactionId = transactionId;
  // [null, a, b] has count 3: null becomes the command object, a and b the arguments. Anything but
  // an array counts as 0 and gives a call without arguments.
  const size_t count = parameters.IsArray() ? parameters.MapSize() : 0;
  if (count > 0) command.commandObject = parameters[0u];
  for (size_t i = 1; i < count; ++i) command.arguments.push_back(parameters[i]);
  return command;
}

AMFVariant RtmpCommand::Parameters() const {
  AMFVariant parameters = AMFVariant::MakeArray();
  parameters.PushToArray(commandObject);
  for (const auto& argument : arguments) parameters.PushToArray(argument);
  return parameters;
}

AMFVariant RtmpCommand::ToInvoke() const {
  AMFVariant invoke;
  invoke["invoke"]["functionName"] = name;
  invoke["invoke"]["parameters"] = Parameters();
  return invoke;
}

AMFVariant MakeRtmpStatus(const char* level, const char* code, const std::string& description) {
  AMFVariant status = AMFVariant::MakeObject();
  status["level"] = level;
  status["code"] = code;
  status["description"] = description;
  return status;
}

AMFVariant MakeCallParameters(std::initializer_list<AMFVariant> values) {
  AMFVariant parameters = AMFVariant::MakeArray();
  // FromCall takes the first element as the command object; without this one the first value would
  // land there instead of among the arguments.
  parameters.PushToArray(AMFVariant());
  for (const auto& value : values) parameters.PushToArray(value);
  return parameters;
}
