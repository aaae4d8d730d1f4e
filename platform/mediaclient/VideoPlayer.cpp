/*
 * Queues video tags from the receiving side and decodes them on a separate thread, which hands the
 * pictures to a window. m_queueMutex guards the queue and the picture settings, m_windowMutex the
 * window and the count of pictures shown. Decoding itself runs under neither lock, so a slow
 * picture does not block Push.
 */
#include "VideoPlayer.h"

#include "IMediaWindow.h"

namespace {
// The upper four bits hold the frame type, 1 for a keyframe: 0x17 is one, 0x27 is not.
bool IsKeyframeTag(const std::string& body) { return !body.empty() && (uint8_t(body[0]) >> 4) == 1; }
bool IsSequenceHeader(const std::string& body) { return body.size() >= 2 && (body[0] & 0x0F) == 7 && body[1] == 0; }
} // namespace

// The thread starts inside the initializer list, so m_thread must stay the last member declared;
// Run uses the others at once.
VideoPlayer::VideoPlayer(IMediaWindow* window) : m_window(window), m_thread([this] { Run(); }) {}

VideoPlayer::~VideoPlayer() { Stop(); }

void VideoPlayer::Push(std::string body)
{
    m_received.Add(body.size());
    {
        std::lock_guard lock(m_queueMutex);
        if (m_stopping) return;
        const bool header = IsSequenceHeader(body);
        // With 60 tags waiting, the next one empties the queue, and it is dropped too unless it is
        // a keyframe. Sequence headers pass regardless, without ending the skip.
        if (!header && m_queue.size() >= kMaxQueued) {
            m_queue.clear();
            m_skipToKeyframe = true;
        }
        if (m_skipToKeyframe && !header) {
            if (!IsKeyframeTag(body)) return;
            m_skipToKeyframe = false;
        }
        m_queue.push_back(std::move(body));
    }
    m_wake.notify_one();
}

void VideoPlayer::SetTargetSize(int width, int height)
{
    std::lock_guard lock(m_queueMutex);
    m_targetWidth = width;
    m_targetHeight = height;
    m_settingsChanged = true;
}

void VideoPlayer::SetQuarterTurns(int turns)
{
    std::lock_guard lock(m_queueMutex);
    m_quarterTurns = turns;
    m_settingsChanged = true;
}

void VideoPlayer::Clear()
{
    std::lock_guard lock(m_windowMutex);
    if (m_window != nullptr) m_window->ClearVideo();
}

void VideoPlayer::DetachWindow()
{
    std::lock_guard lock(m_windowMutex);
    m_window = nullptr;
}

IMediaWindow* VideoPlayer::Window()
{
    std::lock_guard lock(m_windowMutex);
    return m_window;
}

uint64_t VideoPlayer::PicturesShown()
{
    std::lock_guard lock(m_windowMutex);
    return m_shown;
}

void VideoPlayer::Stop()
{
    {
        std::lock_guard lock(m_queueMutex);
        // Set under the lock, so Run cannot miss the wake-up between its check and its wait.
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    DetachWindow();
}

void VideoPlayer::Run()
{
    FlvVideoDecoder decoder;
    VideoPicture picture;
    for (;;) {
        std::string body;
        {
            std::unique_lock lock(m_queueMutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) return;
            body = std::move(m_queue.front());
            m_queue.pop_front();
            // Only this thread touches the decoder; new settings apply from the tag just taken.
            if (m_settingsChanged) {
                decoder.SetTargetSize(m_targetWidth, m_targetHeight);
                decoder.SetQuarterTurns(m_quarterTurns);
                m_settingsChanged = false;
            }
        }
        if (!decoder.Decode(body, picture)) continue;
        // Held throughout the hand-over, which is what makes DetachWindow wait for it.
        std::lock_guard lock(m_windowMutex);
        if (m_window == nullptr) continue;
        m_window->PresentVideoFrame(picture.pixels.data(), picture.width, picture.height, picture.width * 4);
        ++m_shown;
    }
}
