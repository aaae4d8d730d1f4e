#include "MediaPeer.h"

#include "CRtmpVideoDevice.h"
#include "TestParticipant.h" // CallParameters

using Kind = SinkEvent::Kind;

MediaPeer::MediaPeer(uint16_t port, const std::string& nickname, const std::string& meetingId) {
    client.SetEventSink(&sink);
    ConnectInfo info = AMFVariant::MakeObject();
    info["serverip"] = "127.0.0.1";
    info["serverTcpPort"] = std::to_string(port);
    info["meetingID"] = meetingId;
    AMFVariant param = AMFVariant::MakeObject();
    param["m_NickName"] = nickname;
    info["meetingParam"] = param;
    client.Initialize();
    client.Connect(AMFVariant(), info);
}

MediaPeer::~MediaPeer() {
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
    return sink.WaitFor(Kind::Invoke, "Remote_MsgList").has_value();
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
