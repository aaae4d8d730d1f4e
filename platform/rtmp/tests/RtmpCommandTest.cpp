/*
 * Checks that RtmpCommand carries call parameters through an AMF0 payload and back, and that
 * Decode refuses payloads that break off or hold the wrong types.
 */
#include <gtest/gtest.h>

#include "RtmpCommand.h"

namespace {

TEST(RtmpCommand, CallParametersSurviveTheWire) {
  AMFVariant parameters = AMFVariant::MakeArray();
  // The first parameter becomes the command object, here null, and the other three become the
  // arguments.
  parameters.PushToArray(AMFVariant());
  parameters.PushToArray("ClientFunc_ReceiveText");
  parameters.PushToArray(7u);
  AMFVariant payload;
  payload["text"] = "héllo";
  parameters.PushToArray(payload);

  const RtmpMessage message = RtmpCommand::FromCall("ServerFunc_CallClientFunc", parameters).ToMessage();
  EXPECT_EQ(message.type, RTMP_COMMAND_AMF0);
  RtmpCommand decoded;
  ASSERT_TRUE(RtmpCommand::Decode(message.payload, decoded));
  EXPECT_EQ(decoded.name, "ServerFunc_CallClientFunc");
  EXPECT_EQ(decoded.transactionId, 0.0);
  EXPECT_EQ(decoded.commandObject.Type(), VT_Null);
  ASSERT_EQ(decoded.arguments.size(), 3u);
  EXPECT_EQ(decoded.Parameters(), parameters);

  const AMFVariant invoke = decoded.ToInvoke();
  // ToInvoke counts the command object as parameter 0 again, so the object with the text is at
  // index 3, not 2.
  EXPECT_EQ(invoke["invoke"]["functionName"].AsString(), "ServerFunc_CallClientFunc");
  EXPECT_EQ(invoke["invoke"]["parameters"][3u]["text"].AsString(), "héllo");
}

TEST(RtmpCommand, MalformedPayloadsAreRefused) {
  struct Case {
    const char* name;
    std::string payload;
  };
  // Marker 0x02 starts a string with a two-byte length: the truncated case promises 9 bytes and
  // holds one.
  const Case cases[] = {
      {"empty", ""},
      {"name only", std::string("\x02\x00\x01x", 4)},
      {"transaction id is not a number", std::string("\x02\x00\x01x\x02\x00\x01y", 8)},
      {"truncated string", std::string("\x02\x00\x09x", 4)},
      {"unknown marker", std::string("\x02\x00\x01x\x00\x00\x00\x00\x00\x00\x00\x00\x00\x7f", 14)},
  };
  for (const auto& c : cases) {
    RtmpCommand command;
    EXPECT_FALSE(RtmpCommand::Decode(c.payload, command)) << c.name;
  }
}

}  // namespace
