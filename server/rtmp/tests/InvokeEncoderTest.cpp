// The server's invokes written straight to bytes are the bytes of the same
// call built as a command: peers decode them as before.
#include "InvokeEncoder.h"

#include <gtest/gtest.h>

#include "RtmpCommand.h"

namespace {

// One record with a number, a string and a boolean, so that encoding it passes through three kinds
// of value.
AMFVariant Entry(uint32_t id, const std::string& nickname) {
  AMFVariant entry = AMFVariant::MakeObject();
  entry["m_MeetBuddyID"] = id;
  entry["m_NickName"] = nickname;
  entry["m_EnablePresence"] = true;
  return entry;
}

TEST(InvokeEncoderTest, ParametersGiveTheBytesOfTheCommand) {
  AMFVariant nested = AMFVariant::MakeObject();
  nested["list"] = MakeCallParameters({1, "two", Entry(3, "Ann")});
  // The last two cases are not parameter lists made by MakeCallParameters: an empty array and a
  // plain string must also give the same bytes both ways.
  const AMFVariant cases[] = {
      MakeCallParameters({}),
      MakeCallParameters({7u}),
      MakeCallParameters({7u, "text", 2.5, true, nested}),
      AMFVariant::MakeArray(),  // nothing at all: a null command object
      AMFVariant("not an array"),
  };
  for (const auto& parameters : cases) {
    const RtmpMessage expected = RtmpCommand::FromCall("ClientFunc_Test", parameters).ToMessage();
    const RtmpMessage got = InvokeEncoder("ClientFunc_Test").AddParameters(parameters).Take();
    EXPECT_EQ(got.payload, expected.payload);
    EXPECT_EQ(got.type, expected.type);
    EXPECT_EQ(got.chunkStreamId, expected.chunkStreamId);
    // Compared with a fixed 0 and not with the command's own value: these invokes belong to the
    // connection, not to a media stream.
    EXPECT_EQ(got.streamId, 0u);
  }
}

TEST(InvokeEncoderTest, ArrayOfEncodedEntriesIsTheArrayOfTheEntries) {
  // 0 gives an array with no entries, and 300 is a count that does not fit in one byte.
  for (const size_t count : {size_t(0), size_t(1), size_t(300)}) {
    AMFVariant list = AMFVariant::MakeArray();
    InvokeEncoder invoke("ClientFunc_UserInList");
    // The leading null is added by hand, because the command compared below gets its list through
    // MakeCallParameters. The count is written before the entries, so the loop must add exactly
    // that many.
    invoke.Add(AMFVariant()).StartArray(uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
      const AMFVariant entry = Entry(uint32_t(i + 1), "user" + std::to_string(i));
      std::string bytes;
      entry.EncodeAMF0(bytes);
      invoke.AddEncoded(bytes);
      list.PushToArray(entry);
    }
    // Read before Take() hands the message over; the size told in advance must be the size of the
    // payload.
    const size_t size = invoke.Size();
    const RtmpMessage got = invoke.Take();
    EXPECT_EQ(got.payload.size(), size);
    EXPECT_EQ(got.payload, RtmpCommand::FromCall("ClientFunc_UserInList", MakeCallParameters({list})).ToMessage().payload);

    // One value already encoded stands where the value would.
    if (count == 0) continue;
    std::string one;
    // The first entry exists only when count is above 0, which the check above ensures.
    list[0u].EncodeAMF0(one);
    EXPECT_EQ(InvokeEncoder("ClientFunc_UserIn").Add(AMFVariant()).AddEncoded(one).Take().payload,
              RtmpCommand::FromCall("ClientFunc_UserIn", MakeCallParameters({list[0u]})).ToMessage().payload);
  }
}

}  // namespace
