#pragma once
// The parts of a stream test: a client of meeting 1001 joined and admitted,
// and a window that records what the client hands it.

#include "MediaPeer.h"
#include "TestParticipant.h"

#include "IMediaWindow.h"
#include "TestPatternCamera.h"
#include "TestTimeScale.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using Kind = SinkEvent::Kind;

// A window that keeps what the client hands it: the frame numbers read from
// the counter strip, the last size, and the posted messages.
class RecordingWindow final : public IMediaWindow {
public:
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    struct Seen {
        std::vector<int64_t> numbers;
        int width = 0;
        int height = 0;
        int clears = 0;
        std::vector<Message> messages;
    };

    void PresentVideoFrame(const uint32_t* pixels, int width, int height, int stride) override {
        std::lock_guard lock(m_mutex);
        m_seen.numbers.push_back(TestPatternCamera::ReadFrameNumber(pixels, width, height, stride));
        m_seen.width = width;
        m_seen.height = height;
        m_changed.notify_all();
    }
    void ClearVideo() override {
        std::lock_guard lock(m_mutex);
        ++m_seen.clears;
        m_changed.notify_all();
    }
    void PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        std::lock_guard lock(m_mutex);
        m_seen.messages.push_back({message, wParam, lParam});
        m_changed.notify_all();
    }
    template <typename Condition>
    bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, TestTimeScale::Of(timeout), [&] { return condition(std::as_const(m_seen)); });
    }
    // A copy taken under the lock: the client's threads go on handing over
    // frames while the test reads.
    Seen Snapshot() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    size_t FrameCount() {
        std::lock_guard lock(m_mutex);
        return m_seen.numbers.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Seen m_seen;
};

// One client of the meeting, joined and admitted.
using Member = MediaPeer;
