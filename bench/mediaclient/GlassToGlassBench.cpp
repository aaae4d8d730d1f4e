/*
 * Measures how long a picture takes from capture to the viewer's window, once for each server.
 * Latencies runs a publishing and a viewing client in this process, each feeding a TimingWindow
 * that stamps frame numbers on the same steady clock, then subtracts the stamps of numbers found
 * in both maps. GlassToGlass starts the two servers, measures them one after the other and sets
 * the counters that the result rows refer to. The stop calls come before the windows and the sink
 * go out of scope.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CRtmpVideoDevice.h"
#include "BenchRow.h"
#include "ChildProcess.h"
#include "MeetingdPath.h"
#include "IMediaWindow.h"
#include "NginxRtmpFixture.h"
#include "RtmpMediaClient.h"
#include "TempDir.h"
#include "TestPatternCamera.h"

// Glass to glass on loopback: the publisher's own preview sees each picture
// as it is captured (before filters, encoder and network), the viewer's
// window as it is handed over after decoding; the frame counter in the
// picture pairs them. 640 x 480 at 30 fps, H.264, through meetingd (the
// real program, --open-media) and through nginx-rtmp in the same run.
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class TimingWindow final : public IMediaWindow {
public:
    void PresentVideoFrame(const uint32_t* pixels, int width, int height, int stride) override {
        const int64_t number = TestPatternCamera::ReadFrameNumber(pixels, width, height, stride);
        std::lock_guard lock(m_mutex);
        // Only the first arrival counts, so a picture presented again does not move its time.
        // Negative numbers are not stored.
        if (number >= 0 && m_times.count(number) == 0) m_times[number] = Clock::now();
        m_changed.notify_all();
    }
    void ClearVideo() override {}
    void PostWindowMessage(uint32_t, uintptr_t, intptr_t) override {}
    bool WaitFor(size_t count, std::chrono::seconds limit) {
        std::unique_lock lock(m_mutex);
        // The count is checked under the lock at each wakeup, so a repeated picture does not end
        // the wait early. The result is false when the limit passes first.
        return m_changed.wait_for(lock, limit, [&] { return m_times.size() >= count; });
    }
    std::map<int64_t, Clock::time_point> Times() {
        std::lock_guard lock(m_mutex);
        // Hands out a copy, so the caller can walk it without the lock while pictures still
        // arrive.
        return m_times;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int64_t, Clock::time_point> m_times;
};

class NoSink final : public IRtmpClientSink {
public:
    void OnConnectStatus(AMFVariant*, const std::string&) override {}
    void OnInvoke(AMFVariant*) override {}
    void OnStartHostStatus(const std::string&) override {}
    void OnAudioLevel(int) override {}
    void OnReservedValue(uint32_t) override {}
    void OnStreamStatus(uint32_t, const std::string&, int, int) override {}
    void OnMediaDuration(int64_t) override {}
    void OnMediaPosition(int64_t) override {}
    void OnShareHostConnected(bool) override {}
    void OnServerValue(int) override {}
    void OnReservedTriple(uint32_t, uint32_t, uint32_t) override {}
    void OnReservedPair(uint32_t, uint32_t) override {}
    void OnInitAck() override {}
    void OnSessionClosed() override {}
    void OnReservedEventA() override {}
    void OnReservedEventB() override {}
    void OnReservedQuad(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void OnReservedTripleB(uint32_t, uint32_t, uint32_t) override {}
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // The share picks an index in the sorted copy: with 150 values, 0.99 gives 148 and 0.5 gives
    // 75. The min keeps a share of 1 on the last value, and an empty list has already returned 0.
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// Milliseconds from capture to the viewer's window, per picture both saw.
std::vector<double> Latencies(uint16_t port, const std::string& app) {
    AMFVariant object = AMFVariant::MakeObject();
    object["app"] = app;
    ConnectInfo info = AMFVariant::MakeObject();
    info["serverip"] = "127.0.0.1";
    info["serverTcpPort"] = std::to_string(port);
    info["meetingID"] = app;
    NoSink sink;
    RtmpMediaClient publisher, viewer;
    for (RtmpMediaClient* client : {&publisher, &viewer}) {
        client->SetEventSink(&sink);
        client->Initialize();
        client->Connect(object, info);
    }
    std::this_thread::sleep_for(1s); // both connected (a refused connection shows as no pictures)
    publisher.GetVideoDevice()->SetFrameRate(30);
    publisher.GetVideoDevice()->SetVideoSize(4);
    publisher.InitMedia(false, true, true, true, nullptr, 0, 1);
    TimingWindow captured, shown;
    // The preview starts before publishing, so that pictures reaching the viewer have a capture
    // time to pair with.
    publisher.StartLocalPreview(&captured, 0, 0);
    publisher.PublishVideo("liveV999-0", 0, 0);
    viewer.PlayVideo(999, "liveV999-0", &shown, 0, 0, false);
    // Two seconds to settle (the first picture group), then five measured.
    shown.WaitFor(60, 20s);
    // The count is read again because more than 60 pictures may have arrived by now, or fewer if
    // the wait ran out. 150 more are five seconds at 30 fps.
    const size_t settled = shown.Times().size();
    shown.WaitFor(settled + 150, 30s);
    viewer.StopVideo(999, "liveV999-0", 0);
    publisher.StopLocalPreview(0, 0);
    const auto capturedTimes = captured.Times();
    const auto shownTimes = shown.Times();
    std::vector<double> latencies;
    size_t seen = 0;
    for (const auto& [number, when] : shownTimes) {
        // The map is ordered by frame number, so this drops the lowest numbers: with 60 settled,
        // the 61st entry is the first one measured.
        if (++seen <= settled) continue;
        const auto found = capturedTimes.find(number);
        // A picture without a capture time is left out instead of counting as zero.
        if (found != capturedTimes.end())
            latencies.push_back(std::chrono::duration<double, std::milli>(when - found->second).count());
    }
    // The sink stays attached during Close, so events raised by closing still have a receiver.
    for (RtmpMediaClient* client : {&publisher, &viewer}) {
        client->Close(0);
        client->SetEventSink(nullptr);
    }
    return latencies;
}

void GlassToGlass(benchmark::State& state) {
    for (auto _ : state) {
        // Declared before the process object and so destroyed after it, because meetingd keeps its
        // database and log in this folder.
        TempDir dir("glass-meetingd-");
        ChildProcess meetingd;
        const uint16_t meetingdPort = StartOpenMediaMeetingd(meetingd, dir);
        NginxRtmpFixture nginx;
        const uint16_t nginxPort = nginx.Start();
        if (meetingdPort == 0 || nginxPort == 0) {
            state.SkipWithError("meetingd or nginx-rtmp did not start");
            return;
        }
        const std::vector<double> ours = Latencies(meetingdPort, "1001");
        const std::vector<double> theirs = Latencies(nginxPort, "live");
        state.counters["meetingd_pictures"] = double(ours.size());
        state.counters["meetingd_p50_ms"] = Percentile(ours, 0.5);
        state.counters["meetingd_p99_ms"] = Percentile(ours, 0.99);
        state.counters["nginx_pictures"] = double(theirs.size());
        state.counters["nginx_p50_ms"] = Percentile(theirs, 0.5);
        state.counters["nginx_p99_ms"] = Percentile(theirs, 0.99);
    }
}

} // namespace

TESSALY_BENCH_ROW("Glass to glass p99 ms via meetingd, 640x480 30 fps", "GlassToGlass/iterations:1", "",
                  "meetingd_p99_ms", "ours/ref", "< 100");
TESSALY_BENCH_ROW("Glass to glass p99 ms via nginx-rtmp, 640x480 30 fps", "GlassToGlass/iterations:1", "",
                  "nginx_p99_ms", "ours/ref", "< 100");
// One iteration is a whole measurement. The fixed count also adds "/iterations:1" to the
// benchmark's name, which the rows above must match.
BENCHMARK(GlassToGlass)->Iterations(1)->Unit(benchmark::kSecond);
