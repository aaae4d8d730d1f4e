/*
 * Keeps each request as a line of text in m_calls and runs the events a test supplies against the
 * registered sink. Connect and Call report success at once and do nothing else, so a later outcome
 * reaches the sink only through Fire. m_mutex guards the recorded data, while m_delivery is held
 * for as long as an event uses the sink. Where both are needed, m_delivery is taken first.
 */
#include "RecordingMediaClient.h"

RecordingMediaClient::~RecordingMediaClient()
{
    JoinEvents();
}

void RecordingMediaClient::Record(std::string call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

void RecordingMediaClient::SetEventSink(IRtmpClientSink* sink)
{
    // The lock is recursive, so an event may call this from its own thread. m_mutex is not, which
    // is why the inner block releases it before Record locks it again.
    std::lock_guard delivery(m_delivery);
    {
        std::lock_guard lock(m_mutex);
        m_sink = sink;
    }
    Record(sink ? "SetEventSink" : "SetEventSink(null)");
}

void RecordingMediaClient::SetProxy(int kind, const std::string& host, int port, const std::string& user,
                                    const std::string&)
{
    Record("SetProxy " + std::to_string(kind) + " " + host + " " + std::to_string(port) + " " + user);
}

bool RecordingMediaClient::Connect(const AMFVariant&, const ConnectInfo& info)
{
    {
        std::lock_guard lock(m_mutex);
        m_connectInfo = info;
    }
    Record("Connect");
    return true;
}

bool RecordingMediaClient::Call(const std::string& name, const AMFVariant&)
{
    Record("Call " + name);
    return true;
}

void RecordingMediaClient::Close(int reason)
{
    Record("Close " + std::to_string(reason));
}

void RecordingMediaClient::Disconnect()
{
    Record("Disconnect");
}

void RecordingMediaClient::Fire(std::function<void(IRtmpClientSink&)> event)
{
    std::lock_guard lock(m_mutex);
    // Counted before the thread exists, so Finished() cannot be true between this call and the
    // event's start.
    ++m_running;
    m_threads.emplace_back([this, event = std::move(event)] {
        {
            std::lock_guard delivery(m_delivery);
            IRtmpClientSink* sink = nullptr;
            {
                std::lock_guard lock(m_mutex);
                sink = m_sink;
            }
            if (sink)
                event(*sink);
        }
        std::lock_guard lock(m_mutex);
        --m_running;
    });
}

bool RecordingMediaClient::Finished() const
{
    std::lock_guard lock(m_mutex);
    return m_running == 0;
}

void RecordingMediaClient::JoinEvents()
{
    // The threads are joined without m_mutex, because each one needs it to read the sink and to
    // lower m_running.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        thread.join();
}

std::vector<std::string> RecordingMediaClient::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

bool RecordingMediaClient::HasCall(const std::string& call) const
{
    std::lock_guard lock(m_mutex);
    for (const std::string& c : m_calls) {
        if (c == call)
            return true;
    }
    return false;
}

AMFVariant RecordingMediaClient::LastConnectInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_connectInfo;
}

void RecordingMediaClient::Reset()
{
    JoinEvents();
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_connectInfo = AMFVariant();
    m_sink = nullptr;
    m_bProxyEnabled = false;
}
