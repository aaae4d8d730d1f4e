#pragma once
// A scripted participant for stream tests: an in-process media client that
// joins a meeting of meetingd, is admitted, and publishes the test pattern
// when told to. Every event it receives is recorded in `sink`.

#include "RecordingSink.h"
#include "RtmpMediaClient.h"

#include <cstdint>
#include <string>
#include <vector>

class MediaPeer {
public:
    // Starts connecting at once; Join waits for the admission.
    explicit MediaPeer(uint16_t port, const std::string& nickname = "member", const std::string& meetingId = "1001");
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
};
