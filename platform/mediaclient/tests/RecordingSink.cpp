#include "RecordingSink.h"

#include "TestTimeScale.h"

std::string StatusCode(const AMFVariant& status) {
    return status["invoke"]["parameters"][1]["code"].AsString();
}

void RecordingSink::React(Reaction reaction) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reaction = std::move(reaction);
}

void RecordingSink::Record(SinkEvent event) {
    event.thread = std::this_thread::get_id();
    Reaction reaction;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        reaction = m_reaction;
    }
    m_changed.notify_all();
    if (reaction) reaction(event);
}

void RecordingSink::Other(const char* slot) { Record({SinkEvent::Kind::Other, slot, {}, {}, {}}); }

void RecordingSink::OnConnectStatus(AMFVariant* status, const std::string& serverAddress) {
    Record({SinkEvent::Kind::ConnectStatus, StatusCode(*status), *status, serverAddress, {}});
}

void RecordingSink::OnInvoke(AMFVariant* invoke) {
    Record({SinkEvent::Kind::Invoke, (*invoke)["invoke"]["functionName"].AsString(), *invoke, {}, {}});
}

void RecordingSink::OnStreamStatus(uint32_t, const std::string& code, int userId, int index) {
    AMFVariant value = AMFVariant::MakeObject();
    value["user"] = userId;
    value["index"] = index;
    Record({SinkEvent::Kind::StreamStatus, code, value, {}, {}});
}

void RecordingSink::OnAudioLevel(int level) {
    AMFVariant value = AMFVariant::MakeObject();
    value["level"] = level;
    Record({SinkEvent::Kind::Other, "OnAudioLevel", value, {}, {}});
}

void RecordingSink::OnSessionClosed() { Record({SinkEvent::Kind::SessionClosed, "closed", {}, {}, {}}); }

std::vector<SinkEvent> RecordingSink::Events() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

std::optional<SinkEvent> RecordingSink::WaitFor(SinkEvent::Kind kind, const std::string& name,
                                                std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    std::optional<SinkEvent> found;
    m_changed.wait_for(lock, TestTimeScale::Of(timeout), [&] {
        for (const auto& event : m_events)
            if (event.kind == kind && (name.empty() || event.name == name)) {
                found = event;
                return true;
            }
        return false;
    });
    return found;
}

size_t RecordingSink::Count(SinkEvent::Kind kind, const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return CountLocked(kind, name);
}

bool RecordingSink::WaitForCount(size_t count, SinkEvent::Kind kind, const std::string& name,
                                 std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, TestTimeScale::Of(timeout), [&] { return CountLocked(kind, name) >= count; });
}

size_t RecordingSink::CountLocked(SinkEvent::Kind kind, const std::string& name) const {
    size_t count = 0;
    for (const auto& event : m_events) count += event.kind == kind && (name.empty() || event.name == name);
    return count;
}
