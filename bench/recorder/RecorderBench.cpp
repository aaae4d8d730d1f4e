// Screen recording in real time on one core: 1280x720 and 1920x1080 at 30 fps,
// quality code 6, while a private Xvfb shows changing content. The reference is
// the clock itself: frames written against frames due in the same run.

#include "BenchRow.h"
#include "CRecordDevice.h"
#include "CScreenRecorder.h"
#include "MediaFileProbe.h"
#include "RecorderSeams.h"
#include "TempDir.h"
#include "XvfbScreen.h"
#include "XvfbServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Length of one recording. An unset variable gives 20, and so does anything atoi turns into zero
// or less: "5" gives 5, "abc" and "-3" give 20.
int Seconds()
{
    const char* text = std::getenv("WISTAN_BENCH_SECONDS");
    const int seconds = text ? std::atoi(text) : 20;
    return seconds > 0 ? seconds : 20;
}

// User plus system time of all threads of the process, so two threads busy for one second on two
// cores add two seconds. Only the difference between two readings is of use.
double ProcessCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Pins this process (and the threads it starts afterwards) to one core.
class OneCore
{
public:
    // Saves the present mask and keeps the highest-numbered core in it: with cores 0 to 7 allowed,
    // core 7. Process id 0 stands for the calling thread, so threads already running keep their
    // own masks while those started from here on inherit the new one.
    OneCore()
    {
        sched_getaffinity(0, sizeof m_saved, &m_saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    // Has to run on the thread that constructed the object, since it is again the calling thread
    // whose mask is set.
    ~OneCore() { sched_setaffinity(0, sizeof m_saved, &m_saved); }

private:
    cpu_set_t m_saved;
};

// Paints rectangles of changing colours over the screen, about 60 times a second.
class ChangingScreen
{
public:
    explicit ChangingScreen(XvfbScreen& xvfb) : m_xvfb(xvfb), m_thread([this] { Run(); }) {}
    ~ChangingScreen()
    {
        m_running = false;
        m_thread.join();
    }

private:
    void Run()
    {
        // The fixed seed makes every run draw from the same sequence of numbers.
        std::mt19937 random(7);
        while (m_running) {
            // A left edge of up to 1799 and a width of 40 to 439 let a rectangle reach beyond
            // 1920. Those starting at 1280 or further right lie outside a 1280x720 recording.
            for (int i = 0; i < 8; ++i)
                m_xvfb.Fill(static_cast<int>(random() % 1800), static_cast<int>(random() % 1000),
                            40 + static_cast<int>(random() % 400), 30 + static_cast<int>(random() % 300),
                            random() & 0xFFFFFF);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    XvfbScreen& m_xvfb;
    std::atomic<bool> m_running {true};
    // Declared last because members are initialized in this order: Run starts at once and reads
    // m_running and m_xvfb.
    std::thread m_thread;
};

// Carries a status from the thread that reports it to the benchmark's thread. A status of 0 means
// none has come yet, and a later status replaces the earlier one together with its time.
class StatusWait : public IRecordCallback
{
public:
    void OnRecordStatus(int status) override
    {
        {
            std::lock_guard lock(m_lock);
            m_status = status;
            // The time is taken inside the callback, so the delay until a waiting thread wakes is
            // not part of it.
            m_at = Clock::now();
        }
        m_arrived.notify_all();
    }
    // The condition is checked before sleeping, so a status that came before the call returns true
    // at once. False means the time ran out with the status still 0.
    bool Wait(int timeoutMs)
    {
        std::unique_lock lock(m_lock);
        return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_status != 0; });
    }
    int Status()
    {
        std::lock_guard lock(m_lock);
        return m_status;
    }
    // Until a status has come this is the clock's epoch, so the value counts only after Wait
    // returned true.
    Clock::time_point At()
    {
        std::lock_guard lock(m_lock);
        return m_at;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    int m_status = 0;
    Clock::time_point m_at;
};

// One 1920x1080 Xvfb for the whole run, reached by the recorder through DISPLAY.
struct BenchScreen {
    BenchScreen()
    {
        // The display is opened only if the server started. DISPLAY is set for the whole process,
        // so this must happen before a recording starts.
        started = server.Start(1920, 1080, 24) && screen.Open(server.Name());
        if (started)
            setenv("DISPLAY", server.Name().c_str(), 1);
    }
    XvfbServer server;
    // Declared after the server so that it is destroyed first, while the server is still there.
    XvfbScreen screen;
    bool started = false;
};

// The first benchmark to call this starts the server and later ones share it. A failed start is
// kept too: each later caller sees started as false and skips.
BenchScreen& Screen()
{
    static BenchScreen screen;
    return screen;
}

// Bytes reported as free. DiskFullReaction changes it while a recording is running, hence the
// atomic loads and stores.
long long g_freeSpace = 1000000000000LL;
long long FreeSpace(const char*)
{
    return __atomic_load_n(&g_freeSpace, __ATOMIC_SEQ_CST);
}

// Pushes 10 ms of silence every 10 ms, on its own clock.
class SoundPusher
{
public:
    explicit SoundPusher(CRecordDevice& device) : m_device(device), m_thread([this] { Run(); }) {}
    ~SoundPusher() { Stop(); }
    // May be called more than once: after an explicit Stop the thread is no longer joinable, and
    // the destructor's call does nothing.
    void Stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Run()
    {
        // 320 bytes every 10 ms make 32,000 bytes of sound a second.
        std::vector<uint8_t> packet(320, 0);
        auto due = Clock::now();
        while (m_running) {
            m_device.PushAudio(packet.data(), static_cast<int>(packet.size()));
            // The next time is counted from the last due time and not from now, so a late wake is
            // made up. If the thread wakes at 35 ms instead of 10, it pushes three packets in a
            // row, for 10, 20 and 30, and then sleeps until 40. Without this the sound would fall
            // behind the video.
            due += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(due);
        }
    }
    CRecordDevice& m_device;
    std::atomic<bool> m_running {true};
    // Last for the same reason as in ChangingScreen: Run uses the members above it.
    std::thread m_thread;
};

void ScreenRecording(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool withSound = state.range(2) != 0;
    BenchScreen& xvfb = Screen();
    if (!xvfb.started) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // With a fixed reading, the real disk of the machine has no say in how the recording goes.
    RecorderSeams::SetFreeSpaceReading(FreeSpace);
    const int seconds = Seconds();
    for (auto _ : state) {
        TempDir dir("wistan-bench-");
        const std::string folder = dir.Path().string();
        // The painter starts before the pinning and so keeps the full mask. Threads that this
        // thread starts after the next line share the one core.
        ChangingScreen changing(xvfb.screen);
        OneCore pinned;
        CRecordDevice device;
        StatusWait status;
        const double cpuBefore = ProcessCpuSeconds();
        // Taken before the start call, so the time needed to start counts against the frame rate.
        const auto started = Clock::now();
        // Each byte of the folder name is widened by itself, which is right for ASCII paths. Any
        // result but 0 means there is no recording to measure.
        if (device.StartScreenRecord(0, 0, width, height, 30, 6, 0, std::wstring(folder.begin(), folder.end()),
                                     L"bench.wmv", &status, withSound)
            != 0) {
            state.SkipWithError("recording did not start");
            return;
        }
        {
            std::unique_ptr<SoundPusher> sound = withSound ? std::make_unique<SoundPusher>(device) : nullptr;
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            int64_t grabNs = 0, retimed = 0, skipped = 0;
            WMWriterTimings timings;
            // Read while the recording is still running, with the clock read straight after, so
            // that frames and time cover the same span and the work of finishing the file stays
            // out of both. The values are assigned and not summed, which fits the single recording
            // started here.
            device.ForEachRecorder([&](CScreenRecorder& recorder) {
                grabNs = recorder.GrabNs();
                retimed = recorder.RetimedFrames();
                skipped = recorder.SkippedTicks();
                timings = recorder.WriterTimings();
            });
            const double wall = std::chrono::duration<double>(Clock::now() - started).count();
            const double cpu = ProcessCpuSeconds() - cpuBefore;
            // The pusher is stopped first so that no packet reaches the device during or after
            // StopRecord.
            if (sound)
                sound->Stop();
            device.StopRecord();
            const double frames = static_cast<double>(timings.videoFrames);
            // With 600 frames in 20.2 seconds, 0.2 of them spent starting, this is 29.7 and still
            // meets the goal of 29.5.
            state.counters["fps_written"] = frames / wall;
            // 20 seconds make 600 frames due, so 594 written give 0.99.
            state.counters["written_vs_due"] = frames / (wall * 30);
            state.counters["retimed"] = static_cast<double>(retimed);
            // Ticks the capture clock skipped because the core was busy elsewhere.
            state.counters["skipped_ticks"] = static_cast<double>(skipped);
            // The recorder's own threads (grab, conversion, encoding, writing),
            // and the whole process with the screen painter.
            state.counters["core_share"] = (grabNs + timings.conversionNs + timings.encodingNs + timings.writingNs)
                / 1e9 / wall;
            // Can exceed 1, since the painter is not held to the recorder's core.
            state.counters["process_core_share"] = cpu / wall;
            // This and the next three are means per written frame: 3,000,000,000 ns over 600
            // frames is 5 ms.
            state.counters["grab_ms"] = grabNs / 1e6 / frames;
            state.counters["convert_ms"] = timings.conversionNs / 1e6 / frames;
            state.counters["encode_ms"] = timings.encodingNs / 1e6 / frames;
            state.counters["write_ms"] = timings.writingNs / 1e6 / frames;
        }
        // The file is read only now, after StopRecord and while the temporary folder still exists.
        if (withSound) {
            const std::string path = dir.File("bench.wmv").string();
            const std::vector<double> video = MediaFileProbe::PacketTimes(path, "video");
            const std::vector<double> audio = MediaFileProbe::PacketTimes(path, "audio");
            // Calling back() on an empty list is undefined, so without packets of both kinds the
            // two gap counters are left out.
            if (!video.empty() && !audio.empty()) {
                // Ends: the last frame's end against the last sound packet's end (32 ms packets);
                // negative when the sound ends later.
                const double gap = ((video.back() + 1.0 / 30) - (audio.back() + 0.032)) * 1000;
                // A last frame at 19.900 ends at 19.933 and a last sound packet at 19.920 ends at
                // 19.952, which gives about -18.7. The row further down uses the absolute value,
                // so that sound ending early or late counts the same.
                state.counters["av_end_gap_ms"] = gap;
                state.counters["av_end_gap_abs_ms"] = std::abs(gap);
            }
        }
    }
    RecorderSeams::SetFreeSpaceReading(nullptr);
}

// From the free-space reading falling under 20,000,000 bytes to the caller's
// -1 with the file finished.
void DiskFullReaction(benchmark::State& state)
{
    if (!Screen().started) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    RecorderSeams::SetFreeSpaceReading(FreeSpace);
    for (auto _ : state) {
        TempDir dir("wistan-bench-");
        const std::string folder = dir.Path().string();
        // The previous iteration left the reading at 1000, so it has to be raised again before a
        // new recording starts.
        __atomic_store_n(&g_freeSpace, 1000000000000LL, __ATOMIC_SEQ_CST);
        CRecordDevice device;
        StatusWait status;
        if (device.StartScreenRecord(0, 0, 1280, 720, 30, 6, 0, std::wstring(folder.begin(), folder.end()),
                                     L"full.wmv", &status, false)
            != 0) {
            state.SkipWithError("recording did not start");
            return;
        }
        // Gives the recording two seconds of content before the space runs out.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // Taken before the reading drops, so the whole reaction falls inside the measured time.
        const auto fell = Clock::now();
        __atomic_store_n(&g_freeSpace, 1000LL, __ATOMIC_SEQ_CST);
        const bool told = status.Wait(10000);
        const double ms = std::chrono::duration<double, std::milli>(status.At() - fell).count();
        device.StopRecord();
        // -1 means no status came within ten seconds; the difference computed above then has no
        // meaning. Each iteration overwrites the counters, so the last one's values are reported.
        state.counters["reaction_ms"] = told ? ms : -1;
        state.counters["status"] = status.Status();
        const std::string path = dir.File("full.wmv").string();
        // The probe needs the finished file, so this comes after StopRecord: 1 when decoding
        // reports no errors, otherwise 0.
        state.counters["file_plays"] = MediaFileProbe::DecodeErrors(path).empty() ? 1 : 0;
    }
    RecorderSeams::SetFreeSpaceReading(nullptr);
}

} // namespace

// The arguments are width, height and whether sound is pushed. One iteration is enough because it
// already lasts as long as Seconds() says.
BENCHMARK(ScreenRecording)->Args({1280, 720, 0})->Args({1920, 1080, 0})->Args({1280, 720, 1})
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(DiskFullReaction)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Adjacent string literals are joined, so RECORDING("1280/720/0") becomes
// "ScreenRecording/1280/720/0/iterations:1/real_time", the name under which the benchmark is
// registered. The argument must therefore be a literal.
#define RECORDING(args) "ScreenRecording/" args "/iterations:1/real_time"
TESSALY_BENCH_ROW("1280x720 at 30 fps: frames written per second", RECORDING("1280/720/0"), "", "fps_written",
                  "ours/ref", ">= 29.5");
TESSALY_BENCH_ROW("1280x720 at 30 fps: frames written against frames due", RECORDING("1280/720/0"), "",
                  "written_vs_due", "ours/ref", "");
// A single re-timed frame is enough to miss this goal.
TESSALY_BENCH_ROW("1280x720 at 30 fps: frames re-timed", RECORDING("1280/720/0"), "", "retimed", "ours/ref", "<= 0");
TESSALY_BENCH_ROW("1280x720 at 30 fps: share of the core", RECORDING("1280/720/0"), "", "core_share", "ours/ref",
                  "< 0.7");
TESSALY_BENCH_ROW("1920x1080 at 30 fps: frames written per second", RECORDING("1920/1080/0"), "", "fps_written",
                  "ours/ref", "");
TESSALY_BENCH_ROW("1920x1080 at 30 fps: share of the core", RECORDING("1920/1080/0"), "", "core_share", "ours/ref",
                  "");
TESSALY_BENCH_ROW("1280x720 with sound pushed in real time: ms between the ends of sound and video",
                  RECORDING("1280/720/1"), "", "av_end_gap_abs_ms", "ours/ref", "<= 40");
TESSALY_BENCH_ROW("Disk-full reaction ms", "DiskFullReaction/iterations:3/real_time", "", "reaction_ms", "ours/ref",
                  "< 1000");
#undef RECORDING
