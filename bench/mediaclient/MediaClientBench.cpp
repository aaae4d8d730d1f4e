#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "MeetingServerThread.h"
#include "RecordingSink.h"
#include "RtmpClient.h"
#include "TempDir.h"

// A relayed call to oneself through the media client and the meeting server
// on loopback: Call on this thread, the invoke back on the client's thread.
namespace {

CRtmpClient* LoadClient() {
    const char* bin = std::getenv("TESSALY_BIN_DIR");
    const std::string path = std::string(bin ? bin : "bin") + "/libProxy.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) library = dlopen("libProxy.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    auto get = reinterpret_cast<GetRtmpClientFunction>(dlsym(library, "GetRtmpClient"));
    return get ? get() : nullptr;
}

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

AMFVariant Parameters(std::initializer_list<AMFVariant> values) {
    AMFVariant parameters = AMFVariant::MakeArray();
    parameters.PushToArray(AMFVariant());
    for (const auto& value : values) parameters.PushToArray(value);
    return parameters;
}

void RelayedCallRoundTrip(benchmark::State& state) {
    CRtmpClient* client = LoadClient();
    if (client == nullptr) return state.SkipWithError("libProxy.so not found (set TESSALY_BIN_DIR)");
    TempDir dir("mediaclient-bench-");
    // One client calling back to back: the server's flood budget would cut it short.
    MeetingRtmpServer::Settings settings;
    settings.commandRate = 1e6;
    settings.commandBurst = 1e6;
    MeetingServerThread server(settings, QString::fromStdString(dir.File("meetingd.db").string()));
    if (!server.Start()) return state.SkipWithError("server did not start");

    PingSink sink;
    client->Initialize();
    client->SetEventSink(&sink);
    ConnectInfo info = AMFVariant::MakeObject();
    info["serverip"] = "127.0.0.1";
    info["serverTcpPort"] = std::to_string(server.Port());
    info["meetingID"] = "bench";
    client->Connect({}, info);
    if (!sink.WaitFor(SinkEvent::Kind::ConnectStatus, "NetConnection.Connect.Success"))
        return state.SkipWithError("no connection");
    client->Call("ServerFunc_EnablePresence", Parameters({}));
    const auto presence = sink.WaitFor(SinkEvent::Kind::Invoke, "ClientFunc_EnablePresence");
    if (!presence) return state.SkipWithError("not admitted");
    const uint32_t ownId = presence->value["invoke"]["parameters"][1]["m_MeetBuddyID"].AsUInt();

    size_t sent = 0;
    for (auto _ : state) {
        client->Call("ServerFunc_CallClientFunc", Parameters({"ClientFunc_Ping", ownId, double(sent)}));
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
