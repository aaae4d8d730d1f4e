#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "MediaClientLibrary.h"
#include "MeetingServerThread.h"
#include "RecordingSink.h"
#include "RtmpClient.h"
#include "TempDir.h"
#include "TestParticipant.h"

// A relayed call to oneself through the media client and the meeting server
// on loopback: Call on this thread, the invoke back on the client's thread.
namespace {

// Counts the relayed pings without keeping them, so a long run costs the same per call.
class PingSink : public RecordingSink {
public:
    void OnInvoke(AMFVariant* invoke) override {
        if ((*invoke)["invoke"]["functionName"].AsString() != "ClientFunc_Ping") return RecordingSink::OnInvoke(invoke);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_pings;
        }
        m_arrived.notify_all();
    }
    bool WaitForPings(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(5), [&] { return m_pings >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    size_t m_pings = 0;
};

void RelayedCallRoundTrip(benchmark::State& state) {
    std::string error;
    CRtmpClient* client = LoadRtmpClient(&error);
    if (client == nullptr) return state.SkipWithError(error.c_str());
    TempDir dir("mediaclient-bench-");
    // One client calling back to back: the server's flood budget would cut it short.
    MeetingRtmpServer::Settings settings;
    settings.commandRate = 1e6;
    settings.commandBurst = 1e6;
    MeetingServerThread server(settings, QString::fromStdString(dir.File("meetingd.db").string()));
    if (!server.Start()) return state.SkipWithError("server did not start");

    PingSink sink;
    client->SetEventSink(&sink);
    ConnectInfo info = AMFVariant::MakeObject();
    info["serverip"] = "127.0.0.1";
    info["serverTcpPort"] = std::to_string(server.Port());
    info["meetingID"] = "bench";
    client->Connect({}, info);
    if (!sink.WaitFor(SinkEvent::Kind::ConnectStatus, "NetConnection.Connect.Success"))
        return state.SkipWithError("no connection");
    client->Call("ServerFunc_EnablePresence", CallParameters({}));
    const auto presence = sink.WaitFor(SinkEvent::Kind::Invoke, "ClientFunc_EnablePresence");
    if (!presence) return state.SkipWithError("not admitted");
    const uint32_t ownId = presence->value["invoke"]["parameters"][1]["m_MeetBuddyID"].AsUInt();

    size_t sent = 0;
    for (auto _ : state) {
        client->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_Ping", ownId, double(sent)}));
        ++sent;
        if (!sink.WaitForPings(sent))
            return state.SkipWithError("a relayed call did not come back");
    }
    client->Close(0);
    sink.WaitFor(SinkEvent::Kind::SessionClosed);
    client->SetEventSink(nullptr);
}
BENCHMARK(RelayedCallRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
