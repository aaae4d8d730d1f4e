/*
 * Checks the RTMP chunk writer, chunk reader and session against each other in memory, with
 * strings standing in for the wire. Chunk tests feed the reader either the writer's output or
 * literal bytes, while session tests carry what one side's TakeOutput returns into the other
 * side's Feed. Feed reports failure by its return value and adds finished messages to the vector
 * it is given, so one vector can gather what both sides received.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RtmpChunkReader.h"
#include "RtmpChunkWriter.h"
#include "RtmpHandshake.h"
#include "RtmpSession.h"

namespace {

// The payload cycles through the alphabet, so size 28 gives a to z and then ab. Lost or swapped
// bytes therefore show up in a comparison, which a payload of one repeated letter would hide.
RtmpMessage MakeMessage(uint8_t type, uint32_t csid, uint32_t stamp, size_t size, uint32_t streamId = 1) {
  RtmpMessage m;
  m.type = type;
  m.chunkStreamId = csid;
  m.timestamp = stamp;
  m.streamId = streamId;
  for (size_t i = 0; i < size; ++i) m.payload += char('a' + i % 26);
  return m;
}

// Passes each side's output to the other, round after round.
bool Exchange(RtmpSession& client, RtmpSession& server, std::vector<RtmpMessage>& got, int rounds) {
  // The client's output goes first, so the server's reply to it still reaches the client in the
  // same round.
  for (int round = 0; round < rounds; ++round) {
    const std::string toServer = client.TakeOutput();
    if (!server.Feed(toServer.data(), toServer.size(), got)) return false;
    const std::string toClient = server.TakeOutput();
    if (!client.Feed(toClient.data(), toClient.size(), got)) return false;
  }
  return true;
}

struct RoundTripCase {
  const char* name;
  uint32_t chunkSize;
  uint32_t csid;
  uint32_t stamp;
  size_t size;
};

// The sizes sit around chunk boundaries: 128 bytes fill one chunk, while 1000 bytes need seven
// full chunks and one of 104. Stream ids from 64 and from 320 upwards need longer basic headers.
// 0xFFFFFF is itself the mark for an extended timestamp, so that value must already be written in
// the extended form.
constexpr RoundTripCase kRoundTrips[] = {
    {"empty payload", 128, 3, 0, 0},
    {"one chunk exactly", 128, 3, 5, 128},
    {"several chunks", 128, 4, 1000, 1000},
    {"two-byte chunk stream id", 64, 100, 7, 300},
    {"three-byte chunk stream id", 4096, 5000, 7, 9000},
    {"extended timestamp across chunks", 100, 6, 0x1000000, 450},
    {"timestamp at the extended mark", 128, 3, 0xFFFFFF, 200},
};

TEST(RtmpChunks, WrittenMessagesReadBackWholeFedByteByByte) {
  for (const auto& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    RtmpChunkWriter writer;
    writer.SetChunkSize(c.chunkSize);
    const RtmpMessage sent = MakeMessage(RTMP_VIDEO, c.csid, c.stamp, c.size);
    std::string wire;
    writer.Write(sent, wire);
    // The second copy meets the state the first one left on the same chunk stream, with a
    // timestamp step of zero.
    writer.Write(sent, wire);

    RtmpChunkReader reader;
    // No chunk size message is on this wire, so the reader has to be told the writer's size
    // directly.
    ASSERT_TRUE(reader.SetChunkSize(c.chunkSize));
    std::vector<RtmpMessage> got;
    std::string buffer;
    // Feed removes what it has used from the buffer and leaves an incomplete rest for the next
    // call, so a header cut after one byte must count as success.
    for (char byte : wire) {
      buffer += byte;
      ASSERT_TRUE(reader.Feed(buffer, got)) << reader.Error();
    }
    EXPECT_TRUE(buffer.empty());
    ASSERT_EQ(got.size(), 2u);
    for (const auto& m : got) {
      EXPECT_EQ(m.payload, sent.payload);
      EXPECT_EQ(m.timestamp, sent.timestamp);
      EXPECT_EQ(m.chunkStreamId, c.csid);
      EXPECT_EQ(m.streamId, 1u);
      EXPECT_EQ(m.type, RTMP_VIDEO);
    }
  }
}

// The lengths are passed explicitly because the literals contain zero bytes. They are split before
// each payload because a to e are hex digits and would otherwise extend the escape in front of
// them.
TEST(RtmpChunks, CompressedHeadersReuseTheStreamState) {
  // fmt 0, then fmt 1 (delta 10, new length), fmt 2 (delta 5), fmt 3 (delta repeated).
  const std::string wire = std::string("\x03\x00\x00\x64\x00\x00\x02\x08\x01\x00\x00\x00" "ab", 14) +
                           std::string("\x43\x00\x00\x0a\x00\x00\x01\x09" "c", 9) +
                           std::string("\x83\x00\x00\x05" "d", 5) + std::string("\xc3" "e", 2);
  RtmpChunkReader reader;
  std::string buffer = wire;
  std::vector<RtmpMessage> got;
  ASSERT_TRUE(reader.Feed(buffer, got)) << reader.Error();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].timestamp, 100u);
  EXPECT_EQ(got[1].timestamp, 110u);
  EXPECT_EQ(got[1].type, RTMP_VIDEO);
  // A fmt 1 header carries no message stream id, so the 1 comes from the fmt 0 header before it.
  EXPECT_EQ(got[1].streamId, 1u);
  EXPECT_EQ(got[2].timestamp, 115u);
  // With the previous message complete, fmt 3 starts a new one and reuses length 1 and delta 5:
  // 115 + 5 = 120.
  EXPECT_EQ(got[3].timestamp, 120u);
  EXPECT_EQ(got[3].payload, "e");
}

TEST(RtmpChunks, SetChunkSizeAppliesToTheChunksRightAfterIt) {
  RtmpChunkWriter writer;
  std::string wire;
  RtmpMessage setSize;
  setSize.type = RTMP_SET_CHUNK_SIZE;
  setSize.chunkStreamId = RTMP_CSID_CONTROL;
  setSize.payload = std::string("\x00\x00\x10\x00", 4);
  writer.Write(setSize, wire);
  // The writer changes its own size after the announcement is written; 0x00001000 in that payload
  // is 4096. The reader gets no SetChunkSize call and must act on the message, or it would look
  // for a new header inside the 3000 bytes.
  writer.SetChunkSize(4096);
  writer.Write(MakeMessage(RTMP_AUDIO, 4, 0, 3000), wire);
  RtmpChunkReader reader;
  std::vector<RtmpMessage> got;
  ASSERT_TRUE(reader.Feed(wire, got)) << reader.Error();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].payload.size(), 3000u);
}

struct HostileCase {
  const char* name;
  std::string bytes;
};

TEST(RtmpChunks, HostileChunksFailCleanly) {
  // The first case uses fmt 1 on a stream with no earlier header. The second announces 16777215
  // bytes against a limit of 65536. The third announces 256 bytes, delivers 128 and then starts a
  // fresh fmt 0 header on the same stream.
  const HostileCase cases[] = {
      {"continuation of an unknown stream", std::string("\x43\x00\x00\x00\x00\x00\x05\x14", 8)},
      {"message larger than the limit", std::string("\x03\x00\x00\x00\xff\xff\xff\x14\x00\x00\x00\x00", 12)},
      {"new header inside an unfinished message",
       std::string("\x03\x00\x00\x00\x00\x01\x00\x14\x00\x00\x00\x00", 12) + std::string(128, 'x') +
           std::string("\x03\x00\x00\x00\x00\x00\x01\x14\x00\x00\x00\x00" "y", 13)},
      {"chunk size zero", std::string("\x02\x00\x00\x00\x00\x00\x04\x01\x00\x00\x00\x00\x00\x00\x00\x00", 16)},
      {"short chunk size message", std::string("\x02\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x01", 13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RtmpLimits limits;
    limits.maxMessageSize = 1 << 16;
    RtmpChunkReader reader(limits);
    std::string buffer = c.bytes;
    std::vector<RtmpMessage> got;
    EXPECT_FALSE(reader.Feed(buffer, got));
    EXPECT_FALSE(reader.Error().empty());
    // On a healthy reader this single byte is just the start of a header and Feed would wait for
    // more.
    std::string more = "\x03";
    EXPECT_FALSE(reader.Feed(more, got)) << "a failed reader stays failed";
  }
}

TEST(RtmpChunks, TooManyChunkStreamsIsRefused) {
  RtmpLimits limits;
  limits.maxChunkStreams = 4;
  RtmpChunkReader reader(limits);
  RtmpChunkWriter writer;
  std::string wire;
  for (uint32_t csid = 3; csid < 10; ++csid) {
    auto m = MakeMessage(RTMP_COMMAND_AMF0, csid, 0, 200);  // longer than one chunk: left unfinished
    std::string all;
    writer.Write(m, all);
    // Cutting after the 12-byte header and one chunk of 128 leaves 72 bytes outstanding on each of
    // seven streams, against a limit of four.
    wire += all.substr(0, 12 + 128);
  }
  std::vector<RtmpMessage> got;
  EXPECT_FALSE(reader.Feed(wire, got));
}

TEST(RtmpHandshake, ClientAndServerCompleteAndKeepTheBytesThatFollow) {
  RtmpSession client(RtmpSession::Role::Client);
  RtmpSession server(RtmpSession::Role::Server);
  client.Start();
  std::vector<RtmpMessage> got;
  for (int round = 0; round < 4; ++round) {
    std::string toServer = client.TakeOutput();
    if (round == 1) {
      // C2 and the first message travel in one packet.
      client.Send(MakeMessage(RTMP_COMMAND_AMF0, 3, 0, 10, 0));
      toServer += client.TakeOutput();
    }
    ASSERT_TRUE(server.Feed(toServer.data(), toServer.size(), got)) << server.Error();
    std::string toClient = server.TakeOutput();
    ASSERT_TRUE(client.Feed(toClient.data(), toClient.size(), got)) << client.Error();
  }
  EXPECT_TRUE(client.IsEstablished());
  EXPECT_TRUE(server.IsEstablished());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].payload.size(), 10u);
}

TEST(RtmpSession, AudioAndVideoTravelOnTheirOwnChunkStreams) {
  RtmpSession client(RtmpSession::Role::Client);
  RtmpSession server(RtmpSession::Role::Server);
  client.Start();
  std::vector<RtmpMessage> got;
  ASSERT_TRUE(Exchange(client, server, got, 3));
  client.SetOutgoingChunkSize(1000);
  // A video frame of several chunks with an extended timestamp, then an audio packet.
  client.Send(MakeRtmpMediaMessage(RTMP_VIDEO, 1, 0x1000005, std::string(5000, 'v')));
  client.Send(MakeRtmpMediaMessage(RTMP_AUDIO, 1, 40, std::string(300, 'a')));
  ASSERT_TRUE(Exchange(client, server, got, 1));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, RTMP_VIDEO);
  EXPECT_EQ(got[0].timestamp, 0x1000005u);
  EXPECT_EQ(got[0].payload.size(), 5000u);
  EXPECT_EQ(got[1].type, RTMP_AUDIO);
  EXPECT_EQ(got[1].chunkStreamId, uint32_t(RTMP_CSID_AUDIO));
  EXPECT_EQ(got[1].payload, std::string(300, 'a'));
}

TEST(RtmpHandshake, WrongVersionFails) {
  RtmpSession server(RtmpSession::Role::Server);
  // The data has the full length of C0 and C1, so the version byte 6 in place of 3 is what must
  // cause the failure.
  const std::string c0c1 = std::string(1, '\x06') + std::string(1536, '\0');
  std::vector<RtmpMessage> got;
  EXPECT_FALSE(server.Feed(c0c1.data(), c0c1.size(), got));
  EXPECT_TRUE(server.HasFailed());
}

TEST(RtmpSession, AnswersPingsAndAcknowledgesTheWindow) {
  RtmpSession client(RtmpSession::Role::Client);
  RtmpSession server(RtmpSession::Role::Server);
  client.Start();
  std::vector<RtmpMessage> got;
  ASSERT_TRUE(Exchange(client, server, got, 3));
  server.SendWindowAckSize(100);
  server.SendUserControl(RTMP_UC_PING_REQUEST, 42);
  std::string b = server.TakeOutput();
  ASSERT_TRUE(client.Feed(b.data(), b.size(), got));
  std::string reply = client.TakeOutput();
  // The client answers the ping and, past 100 received bytes, acknowledges.
  RtmpChunkReader reader;
  std::vector<RtmpMessage> answers;
  // A fresh reader knows no earlier headers, so this relies on the reply holding the client's
  // first chunks after the handshake.
  ASSERT_TRUE(reader.Feed(reply, answers));
  bool ping = false;
  bool ack = false;
  for (const auto& m : answers) {
    // The payload is a two-byte event type and a four-byte value, high byte first, so indexes 1
    // and 5 are the low bytes. The size test must come before the indexing.
    if (m.type == RTMP_USER_CONTROL && m.payload.size() == 6 && m.payload[1] == RTMP_UC_PING_RESPONSE && m.payload[5] == 42)
      ping = true;
    if (m.type == RTMP_ACKNOWLEDGEMENT) ack = true;
  }
  EXPECT_TRUE(ping);
  EXPECT_TRUE(ack);
  EXPECT_TRUE(got.empty()) << "control messages stay inside the session";
}

}  // namespace
