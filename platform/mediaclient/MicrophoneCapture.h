#pragma once
// The own microphone on air: a thread that reads the selected input in
// 20 ms frames (a change of input applies at once), cleans it up as the
// audio device's choices say (the test tone is sent as it is), sends
// silence while muted, adds a shared media file's sound (muting the
// microphone does not mute the file), and encodes it into FLV tags. The level
// of what goes on air goes out ten times a second (the loudest of five
// frames); what goes on air also goes to a local recording.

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
class RecordingSound;

class MicrophoneCapture
{
public:
    static constexpr int kFramesPerLevel = 5;

    // Both are called on the capture thread; the AAC sequence header is the first tag.
    using TagSink = std::function<void(const FlvAudioTag&)>;
    using LevelSink = std::function<void(int level)>;
    // Fills one frame of a shared file's sound; false where it has none.
    using SoundReader = std::function<bool(int16_t* frame)>;

    MicrophoneCapture(CRtmpAudioDevice& device, std::shared_ptr<EchoReference> echo, FlvAudioEncoder::Codec codec,
                      TagSink tags, LevelSink levels, std::shared_ptr<RecordingSound> recording = nullptr);
    ~MicrophoneCapture(); // returns once neither sink is called any more
    MicrophoneCapture(const MicrophoneCapture&) = delete;
    MicrophoneCapture& operator=(const MicrophoneCapture&) = delete;

    // Empty ends it; applies from the next frame.
    void SetSharedSound(SoundReader reader);
    int SendKbps() { return m_sent.Kbps(); }
    uint64_t FramesCaptured() const { return m_frames.load(); }

private:
    void Run();

    CRtmpAudioDevice& m_device;
    std::shared_ptr<EchoReference> m_echo;
    FlvAudioEncoder::Codec m_codec;
    TagSink m_tags;
    LevelSink m_levels;
    std::shared_ptr<RecordingSound> m_recording;
    std::mutex m_sharedMutex;
    SoundReader m_shared;

    std::mutex m_stopMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::atomic<uint64_t> m_frames{0};
    BitrateMeter m_sent;
    std::thread m_thread;
};
