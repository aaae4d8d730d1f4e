/*
 * Runs a queue of jobs on one thread. The public calls note what was asked under m_mutex at once,
 * then post the slow part, so the caller never waits for the network. m_sink and m_participant are
 * used by the jobs and the heartbeat on that thread and need no lock; the queue, the stop flag and
 * the record do.
 */
#include "MessengerMediaClient.h"

#include "TestParticipant.h"


// The thread starts in the initializer list and uses the mutex and queue at once, so m_thread must
// stay the last member declared.
MessengerMediaClient::MessengerMediaClient(uint16_t rtmpPort, std::string meetingId, std::string nickname,
                                           std::chrono::milliseconds heartbeat)
    : m_port(rtmpPort), m_meetingId(std::move(meetingId)), m_nickname(std::move(nickname)), m_heartbeat(heartbeat),
      m_thread([this] { Run(); })
{
}

MessengerMediaClient::~MessengerMediaClient()
{
    {
        std::lock_guard guard(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void MessengerMediaClient::Run()
{
    auto nextBeat = std::chrono::steady_clock::now() + m_heartbeat;
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_until(lock, nextBeat, [this] { return m_stopping || !m_work.empty(); });
            // Stopping waits for an empty queue, so a CloseSession posted just before destruction
            // still runs.
            if (m_stopping && m_work.empty())
                return;
            if (!m_work.empty()) {
                work = std::move(m_work.front());
                m_work.pop_front();
            }
        }
        // The job runs with the mutex released, because jobs lock it themselves to write the
        // record.
        if (work)
            work();
        if (std::chrono::steady_clock::now() >= nextBeat) {
            Heartbeat();
            // The next beat counts from now: after a job lasting 40 s with a 15 s heartbeat, one
            // beat follows and not a burst.
            nextBeat = std::chrono::steady_clock::now() + m_heartbeat;
        }
    }
}

// meetingd drops a media connection silent for three heartbeats.
void MessengerMediaClient::Heartbeat()
{
    // There is no participant before the session starts or after it closes, and such beats send
    // nothing.
    if (m_participant)
        m_participant->Call("ServerFunc_Heart", CallParameters({}));
}

void MessengerMediaClient::Post(std::function<void()> work)
{
    {
        std::lock_guard guard(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_all();
}

void MessengerMediaClient::StartSession(IMeetingWindowSink* sink, HWND dialog, int)
{
    {
        std::lock_guard guard(m_mutex);
        ++m_record.startSessions;
        m_record.dialog = dialog;
    }
    Post([this, sink] {
        // The sink is kept even without a port, so queued work can still reach the window.
        m_sink = sink;
        if (!m_port)
            return;
        m_participant = std::make_unique<TestParticipant>(m_port, m_meetingId, m_nickname);
        const bool joined = m_participant->ConnectAndJoin();
        // Locked only after the join, so Recorded() does not block while the connection is made.
        std::lock_guard guard(m_mutex);
        m_record.joined = joined;
    });
}

void MessengerMediaClient::CloseSession(int reason)
{
    {
        std::lock_guard guard(m_mutex);
        m_record.closeReasons.push_back(reason);
    }
    Post([this, reason] {
        if (m_participant) {
            m_participant->Connection().Close();
            m_participant.reset();
            std::lock_guard guard(m_mutex);
            m_record.left = true;
        }
        // Only the close box waits for the client to have left.
        if (reason == 1 && m_sink)
            m_sink->OnClose();
    });
}

void MessengerMediaClient::SetCaptureWindowMinimized(bool minimised)
{
    std::lock_guard guard(m_mutex);
    m_record.minimisedReports.push_back(minimised);
}

std::future<void> MessengerMediaClient::QueueOnClientThread(std::function<void(IMeetingWindowSink*)> work)
{
    // std::function needs a copyable callable and a promise can only be moved, hence the shared
    // pointer.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ready = done->get_future();
    Post([this, done, work = std::move(work)] {
        // The sink is read when the job runs, so work queued after StartSession finds it set;
        // before that it is null.
        work(m_sink);
        done->set_value();
    });
    return ready;
}

MessengerMediaClient::Record MessengerMediaClient::Recorded() const
{
    std::lock_guard guard(m_mutex);
    return m_record;
}
