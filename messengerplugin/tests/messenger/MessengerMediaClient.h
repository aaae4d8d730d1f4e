#pragma once
// The test messenger's own media client: at StartSession it joins the
// meeting on meetingd as a participant of its own, keeps it there with the
// program's heartbeat ("ServerFunc_Heart" every 15 s), at CloseSession it
// leaves and, after reason 1, calls OnClose; all of it on its own thread, as
// a real client does. It records what the plug-in asked of it.

#include "Calvex.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestParticipant;

class MessengerMediaClient : public messenger::CRtmpClient
{
public:
    // No port: StartSession and CloseSession only record (a client without a server).
    MessengerMediaClient(uint16_t rtmpPort, std::string meetingId, std::string nickname,
                         std::chrono::milliseconds heartbeat = std::chrono::milliseconds(15000));
    ~MessengerMediaClient();

    void CloseSession(int reason) override;
    void StartSession(IMeetingWindowSink* sink, HWND dialog, int reserved) override;
    void SetCaptureWindowMinimized(bool minimised) override;

    // Queues work on the client's thread (the sink's callers); ready once run.
    // A caller on the window's thread keeps its events going meanwhile: the
    // sink may send to the window.
    std::future<void> QueueOnClientThread(std::function<void(IMeetingWindowSink* sink)> work);

    struct Record {
        int startSessions = 0;
        HWND dialog = nullptr;
        std::vector<int> closeReasons;
        std::vector<bool> minimisedReports;
        bool joined = false;
        bool left = false;
    };
    Record Recorded() const;

private:
    void Post(std::function<void()> work);
    void Run();
    void Heartbeat();

    uint16_t m_port;
    std::string m_meetingId;
    std::string m_nickname;
    std::chrono::milliseconds m_heartbeat;
    std::unique_ptr<TestParticipant> m_participant; // the client thread's only
    IMeetingWindowSink* m_sink = nullptr;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stopping = false;
    Record m_record;
    std::thread m_thread;
};
