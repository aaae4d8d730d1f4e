#pragma once
// The speaker side: every played audio stream decoded into a jitter buffer
// of its own, mixed, scaled by the audio device's volume (silent while the
// speaker is muted) and written to the selected output in 20 ms frames by
// one thread (a change of output applies at once). What was played also
// goes to the echo reference, and the mix before the volume to a local
// recording.
//
// Push comes from the client's receiving thread and only queues the tag;
// decoding happens on the playout thread. Any thread may add and remove
// streams.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CRtmpAudioDevice;
class EchoReference;
class RecordingSound;

class AudioPlayout
{
public:
    // Tags beyond this wait in no queue: the jitter buffer bounds the delay,
    // this bounds the memory of a stream that floods.
    static constexpr size_t kMaxQueuedTags = 200;

    AudioPlayout(CRtmpAudioDevice& device, std::shared_ptr<EchoReference> echo,
                 std::shared_ptr<RecordingSound> recording = nullptr);
    ~AudioPlayout(); // ends the thread
    AudioPlayout(const AudioPlayout&) = delete;
    AudioPlayout& operator=(const AudioPlayout&) = delete;

    void Add(int stream);
    void Remove(int stream);
    bool IsEmpty();
    void Push(int stream, std::string body);
    int ReceiveKbps(int stream);
    uint64_t FramesPlayed() const { return m_framesPlayed.load(); }

    // The gain of a volume 0-100: (volume / 100)², so 100 plays as received
    // and the slider's steps sound even.
    static double GainOf(int volume);

private:
    struct Stream;
    void Run();

    CRtmpAudioDevice& m_device;
    std::shared_ptr<EchoReference> m_echo;
    std::shared_ptr<RecordingSound> m_recording;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<int, std::shared_ptr<Stream>> m_streams;
    bool m_stopping = false;
    std::atomic<uint64_t> m_framesPlayed{0};
    std::thread m_thread;
};
