#pragma once
// A media-client sink for tests: records every event in order, lets a test
// wait for one, and can run a reaction inside a callback (on the client's
// thread), as the meeting window does.

#include "RtmpClient.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct SinkEvent {
    enum class Kind { ConnectStatus, Invoke, SessionClosed, StreamStatus, HostStatus, Other };
    Kind kind = Kind::Other;
    std::string name;    // status code, invoke function name, or the slot's name
    AMFVariant value;    // the status or invoke map; {"user", "index"} of a stream status
    std::string address; // the server address of a status
    std::thread::id thread;
};

class RecordingSink : public IRtmpClientSink {
public:
    using Reaction = std::function<void(const SinkEvent&)>;

    // Runs inside every callback, after the event is recorded.
    void React(Reaction reaction);
    std::vector<SinkEvent> Events() const;
    // The first recorded event matching, waiting up to the time (scaled by
    // TestTimeScale, as is every wait here).
    std::optional<SinkEvent> WaitFor(SinkEvent::Kind kind, const std::string& name = {},
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    size_t Count(SinkEvent::Kind kind, const std::string& name = {}) const;
    // Waits until at least `count` events of the kind (and name) are recorded.
    bool WaitForCount(size_t count, SinkEvent::Kind kind, const std::string& name = {},
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

    void OnConnectStatus(AMFVariant* status, const std::string& serverAddress) override;
    void OnInvoke(AMFVariant* invoke) override;
    // Recorded as HostStatus with the status text as its name.
    void OnStartHostStatus(const std::string& status) override { Record({SinkEvent::Kind::HostStatus, status, {}, {}, {}}); }
    // Recorded as "OnAudioLevel" with {"level"}.
    void OnAudioLevel(int level) override;
    void OnReservedValue(uint32_t) override { Other("OnReservedValue"); }
    void OnStreamStatus(uint32_t, const std::string& code, int userId, int index) override;
    // Recorded with the seconds as their value.
    void OnMediaDuration(int64_t s) override { Record({SinkEvent::Kind::Other, "OnMediaDuration", AMFVariant(double(s)), {}, {}}); }
    void OnMediaPosition(int64_t s) override { Record({SinkEvent::Kind::Other, "OnMediaPosition", AMFVariant(double(s)), {}, {}}); }
    void OnShareHostConnected(bool) override { Other("OnShareHostConnected"); }
    void OnServerValue(int) override { Other("OnServerValue"); }
    void OnReservedTriple(uint32_t, uint32_t, uint32_t) override { Other("OnReservedTriple"); }
    void OnReservedPair(uint32_t, uint32_t) override { Other("OnReservedPair"); }
    void OnInitAck() override { Other("OnInitAck"); }
    void OnSessionClosed() override;
    void OnReservedEventA() override { Other("OnReservedEventA"); }
    void OnReservedEventB() override { Other("OnReservedEventB"); }
    void OnReservedQuad(uint32_t, uint32_t, uint32_t, uint32_t) override { Other("OnReservedQuad"); }
    void OnReservedTripleB(uint32_t, uint32_t, uint32_t) override { Other("OnReservedTripleB"); }

private:
    size_t CountLocked(SinkEvent::Kind kind, const std::string& name) const;
    void Record(SinkEvent event);
    void Other(const char* slot);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SinkEvent> m_events;
    Reaction m_reaction;
};

// The code of a connection status map: parameters[1].code.
std::string StatusCode(const AMFVariant& status);
