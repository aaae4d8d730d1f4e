/*
 * Runs RtmpClientConnection against an nginx and an ffmpeg process on loopback and checks that the
 * connect command is answered with success. Commands depend on order: Open, then Connect, then
 * createStream, whose answer is matched by transaction id. The hook test needs no server, because
 * the hook takes the place of the socket connection.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "LoopbackPort.h"
#include "NginxRtmpFixture.h"
#include "RtmpClientConnection.h"
#include "TempDir.h"

// Our client side against real RTMP servers on loopback.
namespace {

// The app name appears twice, alone and at the end of tcUrl, and the two must agree. Numbers are
// written as doubles, the one number type of AMF0.
AMFVariant ConnectObject(const std::string& app, uint16_t port) {
  AMFVariant object = AMFVariant::MakeObject();
  object["app"] = app;
  object["flashVer"] = "LNX 9,0,124,2";
  object["tcUrl"] = "rtmp://127.0.0.1:" + std::to_string(port) + "/" + app;
  object["fpad"] = false;
  object["capabilities"] = 15.0;
  object["audioCodecs"] = 3191.0;
  object["videoCodecs"] = 252.0;
  object["videoFunction"] = 1.0;
  object["objectEncoding"] = 0.0;
  return object;
}

// A failed ASSERT leaves this helper but not the calling test; here it keeps arguments[0] from
// being read on an empty list.
void ExpectConnected(const RtmpCommand& reply) {
  EXPECT_EQ(reply.name, "_result");
  ASSERT_FALSE(reply.arguments.empty());
  EXPECT_EQ(reply.arguments[0]["code"].AsString(), "NetConnection.Connect.Success");
}

TEST(RtmpClientPeer, ConnectsToNginxRtmpAndCreatesAStream) {
  NginxRtmpFixture nginx;
  const uint16_t port = nginx.Start();
  ASSERT_NE(port, 0) << "nginx with the RTMP module did not start";

  RtmpClientConnection client;
  ASSERT_TRUE(client.Open("127.0.0.1", port, 5000)) << client.Error();
  RtmpCommand reply;
  ASSERT_TRUE(client.Connect(ConnectObject("live", port), {}, reply, 5000)) << client.Error();
  ExpectConnected(reply);

  RtmpCommand create;
  create.name = "createStream";
  create.transactionId = client.NextTransactionId();
  ASSERT_TRUE(client.SendCommand(create));
  RtmpCommand answer;
  bool created = false;
  // Other commands may arrive before the answer and are skipped. The 5000 is given afresh to each
  // receive, so it does not bound the whole loop.
  while (!created && client.ReceiveCommand(answer, 5000) == 1)
    created = answer.name == "_result" && answer.transactionId == create.transactionId;
  ASSERT_TRUE(created) << client.Error();
  ASSERT_FALSE(answer.arguments.empty());
  EXPECT_GT(answer.arguments[0].AsDouble(), 0.0);
}

TEST(RtmpClientPeer, ConnectsToFfmpegListening) {
  TempDir dir("rtmp-ffmpeg-");
  ASSERT_TRUE(dir.Valid());
  const uint16_t port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  ChildProcess ffmpeg;
  // ffmpeg accepts exactly one connection, so no probe may take it: the client retries instead.
  ASSERT_TRUE(ffmpeg.Start("ffmpeg",
                           {"-nostdin", "-loglevel", "info", "-listen", "1", "-timeout", "10", "-i",
                            "rtmp://127.0.0.1:" + std::to_string(port) + "/live/stream", "-f", "null", "-"},
                           dir.File("ffmpeg.log").string()));
  RtmpClientConnection client;
  bool opened = false;
  // If every attempt fails, the pauses alone add up to 100 x 50 ms, or 5 seconds, for ffmpeg to
  // begin listening.
  for (int attempt = 0; attempt < 100 && !opened; ++attempt) {
    opened = client.Open("127.0.0.1", port, 2000);
    if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(opened) << client.Error();
  RtmpCommand reply;
  ASSERT_TRUE(client.Connect(ConnectObject("live", port), {}, reply, 5000)) << client.Error();
  ExpectConnected(reply);
}

TEST(RtmpClientPeer, ConnectHookSuppliesTheSocket) {
  // A tunnel (a proxy's socket) is handed over already connected; the hook path does the same.
  RtmpClientConnection client;
  // A count of one shows that Open neither asks the hook again nor replaces its error text with
  // one of its own.
  int hookCalls = 0;
  client.SetConnectHook([&](const std::string&, uint16_t, int, std::string& error) {
    ++hookCalls;
    error = "tunnel refused";
    return -1;
  });
  EXPECT_FALSE(client.Open("127.0.0.1", 1, 1000));
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(client.Error(), "tunnel refused");
}

}  // namespace
