/*
 * Samples the server's CPU ticks before and after a fixed pause at three audience sizes, and
 * derives the cost of one viewer from the difference. Measure starts the publisher, then for each
 * size opens that many Viewer threads, lets them settle and compares ChildTicks and the viewers'
 * byte counters across the pause. RelayFanout does this for each server in turn and divides the
 * two costs. The viewers' own CPU time stays out of the figures, since only child processes with
 * the server's name are counted.
 */
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchRow.h"
#include "ChildProcess.h"
#include "MeetingdPath.h"
#include "NginxRtmpFixture.h"
#include "RtmpClientConnection.h"
#include "TempDir.h"

// What one more viewer of a 1 Mbit/s stream costs the server: meetingd (run
// as the real program, with --open-media) against nginx-rtmp in the same
// run. ffmpeg publishes a 640 x 480 H.264 stream at 1 Mbit/s; 1, 10 and 50
// viewers (plain RTMP readers in this process) play it; the server's CPU is
// read from /proc over a few seconds for each count.
namespace {

using namespace std::chrono_literals;
// Waited once after the publisher starts and again after each group of viewers opens, to keep
// connection setup out of the measured span.
constexpr auto kSettle = 2s;
// At 100 ticks a second this span holds 400 ticks, so one tick is a quarter of a percent of a
// core.
constexpr auto kMeasure = 4s;

// CPU ticks of this process's child processes named `name`.
long ChildTicks(const std::string& name) {
    long ticks = 0;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return 0;
    while (dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        // Entries that are not processes, such as "self", turn into 0 here and are skipped.
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The process name stands in parentheses and may itself hold spaces or parentheses, so it
        // runs from the first opening one to the last closing one.
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        // Linux keeps only the first 15 characters of a process name, so the wanted name is cut to
        // the same length.
        if (text.substr(open + 1, close - open - 1) != name.substr(0, 15)) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        long ppid = 0, skip = 0, utime = 0, stime = 0;
        fields >> state >> ppid;
        // Leaves out processes of the same name that something else started.
        if (ppid != getpid()) continue;
        // State and parent were fields 3 and 4. Skipping nine more, 5 to 13, leads to the user and
        // system times in fields 14 and 15.
        for (int i = 0; i < 9; ++i) fields >> skip;
        fields >> utime >> stime;
        ticks += utime + stime;
    }
    closedir(proc);
    return ticks;
}

// One player reading the stream as fast as it comes.
class Viewer {
public:
    Viewer(uint16_t port, const std::string& app, const std::string& stream) {
        // The thread starts in the constructor's body, when the members it uses exist. It captures
        // copies of the strings, because the references may not outlive the constructor call.
        m_thread = std::thread([this, port, app, stream] { Run(port, app, stream); });
    }
    ~Viewer() {
        // The flag goes up before the connection is shut down, so the reading loop finds it set
        // when Receive returns. The join must come last, as the thread uses the members until it
        // ends.
        m_stop = true;
        m_connection.Shutdown();
        m_thread.join();
    }
    // Atomic, because the measuring thread reads it while Run is still adding.
    uint64_t Bytes() const { return m_bytes.load(); }

private:
    void Run(uint16_t port, const std::string& app, const std::string& stream) {
        // A failure here or in Connect ends the thread quietly, and the viewer's byte count stays
        // 0.
        if (!m_connection.Open("127.0.0.1", port, 5000)) return;
        AMFVariant object = AMFVariant::MakeObject();
        object["app"] = app;
        object["tcUrl"] = "rtmp://127.0.0.1:" + std::to_string(port) + "/" + app;
        RtmpCommand reply;
        if (!m_connection.Connect(object, {}, reply, 5000) || reply.name != "_result") return;
        RtmpCommand create;
        create.name = "createStream";
        create.transactionId = m_connection.NextTransactionId();
        create.arguments.push_back(AMFVariant());
        m_connection.SendCommand(create);
        uint32_t id = 0;
        RtmpMessage message;
        // Other messages may arrive before the answer, so they are passed over until a result with
        // the same transaction id comes. The loop also ends on a stop or when Receive returns
        // anything but 1.
        while (!m_stop && id == 0 && m_connection.Receive(message, 5000) == 1) {
            RtmpCommand answer;
            if (message.type == RTMP_COMMAND_AMF0 && RtmpCommand::Decode(message.payload, answer) &&
                answer.name == "_result" && answer.transactionId == create.transactionId && !answer.arguments.empty())
                id = uint32_t(answer.arguments[0].AsDouble());
        }
        RtmpCommand play;
        play.name = "play";
        play.arguments.push_back(AMFVariant(stream));
        m_connection.SendCommand(play, id);
        while (!m_stop && m_connection.Receive(message, 1000) >= 0) m_bytes += message.payload.size();
    }

    RtmpClientConnection m_connection;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_bytes{0};
    std::thread m_thread;
};

struct Figures {
    double cpu[3] = {};     // share of a core at 1, 10, 50 viewers
    double perViewer = 0;   // share of a core per viewer beyond the first, at 50
    double mbitPerViewer = 0;
};

Figures Measure(uint16_t port, const std::string& app, const std::string& processName) {
    TempDir dir("fanout-");
    ChildProcess publisher;
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/" + app + "/liveV999-0";
    // The -re option paces the generated picture in real time. The 120 seconds outlast the
    // measurement, which takes about 20: 2 to settle and three rounds of 2 plus 4.
    publisher.Start("ffmpeg",
                    {"-nostdin", "-re", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=30", "-t", "120", "-c:v",
                     "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-b:v", "1M", "-maxrate", "1M",
                     "-bufsize", "1M", "-g", "60", "-f", "flv", url},
                    dir.File("ffmpeg.log").string());
    std::this_thread::sleep_for(kSettle);
    Figures figures;
    const int counts[3] = {1, 10, 50};
    const long hertz = sysconf(_SC_CLK_TCK);
    for (int i = 0; i < 3; ++i) {
        // Lives for one round only, so the previous viewers are gone before the next group opens
        // and the last round has 50 viewers, not 61.
        std::vector<std::unique_ptr<Viewer>> viewers;
        for (int v = 0; v < counts[i]; ++v) viewers.push_back(std::make_unique<Viewer>(port, app, "liveV999-0"));
        std::this_thread::sleep_for(kSettle);
        uint64_t bytesBefore = 0;
        for (auto& viewer : viewers) bytesBefore += viewer->Bytes();
        const long before = ChildTicks(processName);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kMeasure);
        const long after = ChildTicks(processName);
        // Uses the time really passed, since a sleep can last longer than asked.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        uint64_t bytesAfter = 0;
        for (auto& viewer : viewers) bytesAfter += viewer->Bytes();
        // Ticks become seconds of CPU, then a share of a core: 100 ticks at 100 a second over 4
        // seconds are 0.25.
        figures.cpu[i] = double(after - before) / double(hertz) / seconds;
        // Bytes become megabits per second and viewer: 25,000,000 bytes in 4 seconds across 50
        // viewers are 1 Mbit/s each.
        if (i == 2) figures.mbitPerViewer = double(bytesAfter - bytesBefore) * 8 / 1e6 / seconds / counts[i];
    }
    // The first viewer's round is the baseline and 49 viewers are added to it: 0.59 less 0.10
    // gives 0.01 of a core each.
    figures.perViewer = (figures.cpu[2] - figures.cpu[0]) / 49;
    return figures;
}

void RelayFanout(benchmark::State& state) {
    for (auto _ : state) {
        TempDir dir("fanout-meetingd-");
        ChildProcess meetingd;
        const uint16_t meetingdPort = StartOpenMediaMeetingd(meetingd, dir);
        NginxRtmpFixture nginx;
        const uint16_t nginxPort = nginx.Start();
        if (meetingdPort == 0 || nginxPort == 0) {
            state.SkipWithError("meetingd or nginx-rtmp did not start");
            return;
        }
        const Figures ours = Measure(meetingdPort, "1001", "meetingd");
        const Figures theirs = Measure(nginxPort, "live", "nginx");
        state.counters["meetingd_cpu_1"] = ours.cpu[0];
        state.counters["meetingd_cpu_10"] = ours.cpu[1];
        state.counters["meetingd_cpu_50"] = ours.cpu[2];
        state.counters["nginx_cpu_1"] = theirs.cpu[0];
        state.counters["nginx_cpu_10"] = theirs.cpu[1];
        state.counters["nginx_cpu_50"] = theirs.cpu[2];
        state.counters["meetingd_mbit_per_viewer"] = ours.mbitPerViewer;
        state.counters["nginx_mbit_per_viewer"] = theirs.mbitPerViewer;
        // Reports 0 when the reference cost is zero or negative, which can happen when the tick
        // differences are tiny.
        state.counters["per_viewer_ratio_vs_nginx"] = theirs.perViewer > 0 ? ours.perViewer / theirs.perViewer : 0;
    }
}

} // namespace

TESSALY_BENCH_ROW("meetingd CPU per extra viewer of 1 Mbit/s, x nginx-rtmp's", "RelayFanout/iterations:1", "",
                  "per_viewer_ratio_vs_nginx", "ours/ref", "<= 2");
BENCHMARK(RelayFanout)->Iterations(1)->Unit(benchmark::kSecond);
