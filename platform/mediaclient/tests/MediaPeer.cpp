#include "MediaPeer.h"

#include "CRtmpVideoDevice.h"
#include "TestParticipant.h" // CallParameters

using Kind = SinkEvent::Kind;

MediaPeer::MediaPeer(uint16_t port, const std::string& nickname, const std::string& meetingId,
                     const std::string& webSession) {
    client.SetEventSink(&sink);
    ConnectInfo info = AMFVariant::MakeObject();
    info["serverip"] = "127.0.0.1";
    info["serverTcpPort"] = std::to_string(port);
    info["meetingID"] = meetingId;
    AMFVariant param = AMFVariant::MakeObject();
    param["m_NickName"] = nickname;
    info["meetingParam"] = param;
    if (!webSession.empty()) info["session"] = webSession;
    client.Initialize();
    client.Connect(AMFVariant(), info);
}

MediaPeer::~MediaPeer() {
    StopHeartbeat();
    client.Close(0);
    client.SetEventSink(nullptr);
}

bool MediaPeer::Join() {
    const auto status = sink.WaitFor(Kind::ConnectStatus);
    if (!status || status->name != "NetConnection.Connect.Success") return false;
    client.Call("ServerFunc_EnablePresence", CallParameters({}));
    const auto presence = sink.WaitFor(Kind::Invoke, "ClientFunc_EnablePresence");
    if (!presence) return false;
    id = presence->value["invoke"]["parameters"][1]["m_MeetBuddyID"].AsUInt();
    if (!sink.WaitFor(Kind::Invoke, "Remote_MsgList")) return false;
    if (!m_heartbeat.joinable())
        m_heartbeat = std::thread([this] {
            std::unique_lock lock(m_heartbeatMutex);
            while (!m_heartbeatStop.wait_for(lock, std::chrono::seconds(15), [this] { return m_stopping; }))
                client.Call("ServerFunc_Heart", CallParameters({}));
        });
    return true;
}

void MediaPeer::StopHeartbeat() {
    {
        std::lock_guard lock(m_heartbeatMutex);
        m_stopping = true;
    }
    m_heartbeatStop.notify_all();
    if (m_heartbeat.joinable()) m_heartbeat.join();
}

void MediaPeer::InitCamera(int frameRate) {
    client.GetVideoDevice()->SetFrameRate(frameRate);
    client.InitMedia(false, false, true, true, nullptr, 0, 1);
}

void MediaPeer::Publish(int index) {
    InitCamera();
    client.PublishVideo(Camera(index), index, 0);
}

std::string MediaPeer::Camera(int index) const {
    return "liveV" + std::to_string(id) + "-" + std::to_string(index);
}

size_t MediaPeer::Count(const std::string& invoke) const {
    return sink.Count(Kind::Invoke, invoke);
}

std::vector<std::string> MediaPeer::Statuses() const {
    std::vector<std::string> out;
    for (const auto& event : sink.Events())
        if (event.kind == Kind::StreamStatus)
            out.push_back(event.name + " " + std::to_string(event.value["user"].AsInt()) + " " +
                          std::to_string(event.value["index"].AsInt()));
    return out;
}
