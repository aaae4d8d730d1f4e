#pragma once
// The own microphone on air: a thread that reads the selected input in
// 20 ms frames (a change of input applies at once), cleans it up as the
// audio device's choices say (the test tone is sent as it is), sends
// silence while muted, and encodes it into FLV tags. The level goes out ten
// times a second (the loudest of five frames).

#include "BitrateMeter.h"
#include "FlvAudioEncoder.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CRtmpAudioDevice;
class EchoReference;

class MicrophoneCapture
{
public:
    static constexpr int kFramesPerLevel = 5;

    // Both are called on the capture thread; the AAC sequence header is the first tag.
    using TagSink = std::function<void(const FlvAudioTag&)>;
    using LevelSink = std::function<void(int level)>;

    MicrophoneCapture(CRtmpAudioDevice& device, std::shared_ptr<EchoReference> echo, FlvAudioEncoder::Codec codec,
                      TagSink tags, LevelSink levels);
    ~MicrophoneCapture(); // returns once neither sink is called any more
    MicrophoneCapture(const MicrophoneCapture&) = delete;
    MicrophoneCapture& operator=(const MicrophoneCapture&) = delete;

    int SendKbps() { return m_sent.Kbps(); }
    uint64_t FramesCaptured() const { return m_frames.load(); }

private:
    void Run();

    CRtmpAudioDevice& m_device;
    std::shared_ptr<EchoReference> m_echo;
    FlvAudioEncoder::Codec m_codec;
    TagSink m_tags;
    LevelSink m_levels;

    std::mutex m_stopMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::atomic<uint64_t> m_frames{0};
    BitrateMeter m_sent;
    std::thread m_thread;
};
