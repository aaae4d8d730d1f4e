#pragma once
// One played video stream: tags in from the client's receiving thread, a
// decode thread of its own, pictures out to a window. The window is reached
// only under a lock, so DetachWindow returns once no picture is being handed
// over and none is handed over afterwards.

#include "BitrateMeter.h"
#include "FlvVideoDecoder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class IMediaWindow;

class VideoPlayer
{
public:
    // Tags queued beyond this are dropped up to the next keyframe: a slow
    // decoder falls behind no further than this.
    static constexpr size_t kMaxQueued = 60;

    explicit VideoPlayer(IMediaWindow* window);
    ~VideoPlayer(); // Stop()
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    void Push(std::string body);
    void SetTargetSize(int width, int height);
    void SetQuarterTurns(int turns);
    // The stream ended: the window shows nothing (until pictures come again).
    void Clear();
    void DetachWindow();
    IMediaWindow* Window();
    // Ends the decode thread; never from a window callback.
    void Stop();
    int ReceiveKbps() { return m_received.Kbps(); }
    uint64_t PicturesShown();

private:
    void Run();

    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_queue;
    bool m_skipToKeyframe = false;
    bool m_stopping = false;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    int m_quarterTurns = 0;
    bool m_settingsChanged = false;

    std::mutex m_windowMutex;
    IMediaWindow* m_window;
    uint64_t m_shown = 0;

    BitrateMeter m_received;
    std::thread m_thread;
};
