/*
 * Gives each test the process's one client with a sink of its own, and takes the sink away again
 * afterwards. ConnectAndWait tells its own status from earlier ones by counting those already
 * recorded before it connects. Settle builds on it, using an attempt that must fail as a barrier
 * behind earlier work.
 */
#include "MediaClientFixture.h"

#include "MediaClientLibrary.h"

void MediaClientFixture::SetUp() {
    std::string error;
    m_client = LoadRtmpClient(&error);
    ASSERT_NE(m_client, nullptr) << error;
    m_client->SetConnectTimeout(10000);
    m_sink = std::make_unique<RecordingSink>();
    m_client->SetEventSink(m_sink.get());
}

void MediaClientFixture::TearDown() {
    // gtest runs TearDown even after a fatal failure in SetUp, and then there is no sink either.
    if (m_client == nullptr) return;
    // Dropped before Close, so that events raised by closing can't run a reaction that refers to a
    // finished test's locals.
    m_sink->React(nullptr);
    m_client->Close(0);
    // Returns once an event under way has been delivered; later ones go nowhere.
    m_client->SetEventSink(nullptr);
}

ConnectInfo MediaClientFixture::Info(const std::string& host, uint16_t port, const std::string& meetingId,
                                     const std::string& nickname) {
    ConnectInfo info = AMFVariant::MakeObject();
    info["IsEnterPrise"] = "0";
    info["IsMasterServer"] = true;
    info["slaveInfo"] = AMFVariant::MakeArray();
    info["serverip"] = host;
    // Ports travel as decimal text, not as numbers.
    info["serverTcpPort"] = std::to_string(port);
    info["serverUdpPort"] = std::to_string(port);
    info["masterServerTcpPort"] = std::to_string(port);
    info["meetingName"] = "meeting";
    info["meetingID"] = meetingId;
    info["meetingParam"]["m_NickName"] = nickname;
    info["meetingParam"]["m_UserType"] = 0;
    info["meetingParam"]["m_ClientType"] = 0;
    info["meetingParam"]["m_RuntimeType"] = 0;
    return info;
}

std::string MediaClientFixture::ConnectAndWait(const ConnectInfo& info, const AMFVariant& connectObject) {
    // Must be counted before Connect, since the status may arrive before Connect returns.
    const size_t before = m_sink->Count(SinkEvent::Kind::ConnectStatus);
    EXPECT_TRUE(m_client->Connect(connectObject, info));
    if (!m_sink->WaitForCount(before + 1, SinkEvent::Kind::ConnectStatus, {}, std::chrono::seconds(20)))
        return "no status";
    // With two statuses recorded before, the third is the one returned.
    size_t seen = 0;
    for (const auto& event : m_sink->Events())
        if (event.kind == SinkEvent::Kind::ConnectStatus && ++seen > before) return event.name;
    return "no status";
}

void MediaClientFixture::Settle() {
    ASSERT_EQ(ConnectAndWait(Info("127.0.0.1", 1)), "NetConnection.Connect.Failed");
}
