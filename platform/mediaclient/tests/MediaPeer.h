#pragma once
// A scripted participant for stream tests: an in-process media client that
// joins a meeting of meetingd, is admitted, and publishes the test pattern
// when told to. Every event it receives is recorded in `sink`. Once joined it
// keeps the heartbeat, as the meeting window does.

#include "RecordingSink.h"
#include "RtmpMediaClient.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MediaPeer {
public:
    // Starts connecting at once; Join waits for the admission. A web session
    // token links the connection to what that session was granted (the chair).
    explicit MediaPeer(uint16_t port, const std::string& nickname = "member", const std::string& meetingId = "1001",
                       const std::string& webSession = {});
    ~MediaPeer();
    MediaPeer(const MediaPeer&) = delete;
    MediaPeer& operator=(const MediaPeer&) = delete;

    // Connected, presence enabled (which gives `id`) and the message list
    // received; false when any of it does not come.
    bool Join();
    // The camera (the test pattern) at that rate, video only.
    void InitCamera(int frameRate = 15);
    // InitCamera, then publishes camera `index`.
    void Publish(int index = 0);
    // The stream name of our camera `index`.
    std::string Camera(int index = 0) const;
    size_t Count(const std::string& invoke) const;
    // The stream statuses in order, as "code user index".
    std::vector<std::string> Statuses() const;

    RecordingSink sink;
    RtmpMediaClient client;
    uint32_t id = 0;

private:
    void StopHeartbeat();

    // "ServerFunc_Heart" every 15 s from Join on: the server drops a
    // connection that stays silent for three of them, and a peer that only
    // watches sends nothing else (an instrumented test can outlast that).
    std::thread m_heartbeat;
    std::mutex m_heartbeatMutex;
    std::condition_variable m_heartbeatStop;
    bool m_stopping = false;
};
