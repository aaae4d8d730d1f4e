#include "ChildProcess.h"
#include "LoopbackPort.h"
#include "MediaClientFixture.h"
#include "NginxRtmpFixture.h"
#include "TempDir.h"
#include <chrono>
#include <thread>


// The media client against real RTMP servers on loopback.
namespace {

using Kind = SinkEvent::Kind;

class MediaClientPeerTest : public MediaClientFixture {
protected:
    static AMFVariant LiveApp() {
        AMFVariant object = AMFVariant::MakeObject();
        object["app"] = "live";
        return object;
    }
    TempDir m_dir{"mediaclient-peer-"};
};

TEST_F(MediaClientPeerTest, ConnectsToNginxRtmp) {
    NginxRtmpFixture nginx;
    const uint16_t port = nginx.Start();
    ASSERT_NE(port, 0) << "nginx with the RTMP module did not start";

    ASSERT_EQ(ConnectAndWait(Info("127.0.0.1", port), LiveApp()), "NetConnection.Connect.Success");
    EXPECT_EQ(m_sink->WaitFor(Kind::ConnectStatus)->address, "127.0.0.1");
    EXPECT_TRUE(m_client->Call("ServerFunc_Heart", CallParameters({})));
    m_client->Close(0);
    ASSERT_TRUE(m_sink->WaitFor(Kind::SessionClosed));
    EXPECT_EQ(m_sink->Count(Kind::ConnectStatus), 1u);
}

TEST_F(MediaClientPeerTest, ConnectsToFfmpegListening) {
    ASSERT_TRUE(m_dir.Valid());
    const uint16_t port = FreeLoopbackPort();
    ASSERT_NE(port, 0);
    ChildProcess ffmpeg;
    // ffmpeg takes one connection only, so nothing may probe it first: the
    // client tries until ffmpeg listens.
    ASSERT_TRUE(ffmpeg.Start("ffmpeg",
                             {"-nostdin", "-loglevel", "info", "-listen", "1", "-timeout", "60", "-i",
                              "rtmp://127.0.0.1:" + std::to_string(port) + "/live/stream", "-f", "null", "-"},
                             m_dir.File("ffmpeg.log").string()));
    std::string code;
    // Bounded by time, not by attempts: a loaded machine can take seconds to start ffmpeg.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    while (code != "NetConnection.Connect.Success" && std::chrono::steady_clock::now() < deadline) {
        code = ConnectAndWait(Info("127.0.0.1", port), LiveApp());
        if (code != "NetConnection.Connect.Success") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(code, "NetConnection.Connect.Success");
}

} // namespace
