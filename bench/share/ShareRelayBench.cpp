/*
 * Measures how long a change on the X display takes to show in each viewer's decoded picture.
 * ShareCaptureToPaint makes one Scene and one Expected and hands both to RunRelay or RunDirect,
 * which bring up a host and its TimedViewers and then call Measure. Measure publishes each step's
 * colour and start time in Expected, and the viewer threads compare their pixels with it and
 * append latencies there. Both paths end their viewers before returning, so the percentiles are
 * taken when no thread adds samples any more.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchRow.h"
#include "CShareViewerCore.h"
#include "ChildProcess.h"
#include "IShareHost.h"
#include "LoopbackPort.h"
#include "RtmpMediaClient.h"
#include "ShareLinkHello.h"
#include "TempDir.h"
#include "TestParticipant.h"

// Last: Xlib defines names (Status, None) the headers above use.
#include <X11/Xlib.h>

// Capture to paint of a desktop share on the display it runs on (Xvfb
// 1920x1080): a window moving across the screen and a marker whose colour
// changes every 150 ms; the time from a change until a viewer's decoded
// picture shows it. Ours: the host in the media client (libMorrel.so behind
// it) through meetingd's sharing relay; the reference in the same run: the
// same host with the viewers joined to it directly over loopback TCP. The host
// streams its updates to one viewer only (the relay is that viewer and fans
// out), so several viewers join it directly through a plain tee: the host's
// one viewer writes every byte to each viewer's socket in turn, and the first
// viewer's bytes go back to the host.
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The marker covers pixels 40 to 87 on both axes. The moving window never comes left of or above
// 200, so it cannot hide the marker; keep them apart when changing either.
constexpr int kMarkerX = 40;
constexpr int kMarkerY = 40;
constexpr int kMarkerSize = 48;
// At 150 ms a step this is about 9 s of measuring, and 60 samples per viewer when each change is
// seen once.
constexpr int kSteps = 60;
// Colours the 16-bit remote format carries exactly.
constexpr unsigned long kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};

std::string MeetingdPath()
{
    if (const char* bin = std::getenv("TESSALY_BIN_DIR"))
        return std::string(bin) + "/meetingd";
    // readlink writes no terminating zero, so the string below is built from the returned length.
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, size_t(length)) : std::string("bench/x");
    // Two cuts, first the file name and then its folder: /build/bench/x becomes /build/bench, then
    // /build, which gives /build/bin/meetingd.
    folder = folder.substr(0, folder.rfind('/'));
    return folder.substr(0, folder.rfind('/')) + "/bin/meetingd";
}

// Works on a copy, so the caller's samples keep their order. The index is cut down to a whole
// number: of 60 values, share 0.5 takes index 30 and 0.99 takes index 59, the largest. The min
// keeps a share of 1 inside the vector.
double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// The scene: a window moving across the screen and the marker.
class Scene {
public:
    // Without a display the object stays empty, so check Valid() before the first Step.
    Scene()
    {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr)
            return;
        XSetWindowAttributes attributes {};
        // Keeps a window manager from moving or framing the windows; the viewers sample the marker
        // at a fixed screen position.
        attributes.override_redirect = True;
        attributes.background_pixel = 0x336699;
        m_moving = XCreateWindow(m_display, DefaultRootWindow(m_display), 200, 200, 480, 320, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        attributes.background_pixel = 0;
        m_marker = XCreateWindow(m_display, DefaultRootWindow(m_display), kMarkerX, kMarkerY, kMarkerSize, kMarkerSize,
                                 0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                 &attributes);
        XMapRaised(m_display, m_moving);
        XMapRaised(m_display, m_marker);
        XSync(m_display, False);
    }
    // Closing the connection also destroys both windows.
    ~Scene()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    bool Valid() const { return m_display != nullptr; }
    void Step(int step)
    {
        // The offset returns to 0 after 50 steps (50 x 24 = 1200). Its largest value is 1176,
        // which puts the window's corner at 1376, 592 and its far edge at 1856, 912, still inside
        // a 1920x1080 screen.
        m_x = (m_x + 24) % 1200;
        XMoveWindow(m_display, m_moving, 200 + m_x, 200 + (m_x / 3) % 400);
        XSetWindowBackground(m_display, m_marker, kColours[step % 7]);
        // Setting the background alone paints nothing; clearing the window fills it with the new
        // colour.
        XClearWindow(m_display, m_marker);
        // Waits until the X server has handled the requests; otherwise they could sit in Xlib's
        // buffer while the latency clock runs.
        XSync(m_display, False);
    }

private:
    Display* m_display = nullptr;
    Window m_moving = 0;
    Window m_marker = 0;
    int m_x = 0;
};

// What every viewer waits for: the marker's colour of the current step and when it changed.
struct Expected {
    // Guards the fields below, which Measure writes and the viewer threads read and append to.
    // Colour and time change under one lock, so a viewer cannot pair a new colour with the
    // previous step's time.
    std::mutex mutex;
    // None of kColours has this value, so none of them counts as a match before the first step.
    uint32_t colour = 0xFFFFFFFFu;
    Clock::time_point since;
    std::vector<double> latencies;
};

// A viewer core over a connected socket on a thread of its own, recording
// when the marker shows the expected colour.
class TimedViewer {
public:
    // Takes over the socket: the destructor closes it.
    TimedViewer(int fd, Expected& expected) : m_fd(fd), m_expected(expected)
    {
        m_thread = std::thread([this] { Run(); });
    }
    // The order matters. Shutdown wakes a thread blocked in recv, join waits for it to leave, and
    // only then is the descriptor closed, so its number cannot be reused while the thread still
    // reads from it.
    ~TimedViewer()
    {
        shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        close(m_fd);
    }
    bool Streaming() const { return m_updates.load() > 0; }
    int Updates() const { return m_updates.load(); }
    // -1 until the first bytes are handled, then the core's state; 100 is added once the thread
    // has stopped on a closed socket or a failed Feed.
    int State() const { return m_state.load(); }

private:
    void Run()
    {
        CShareViewerCore core([this](const unsigned char* bytes, std::size_t length) {
            (void)!send(m_fd, bytes, length, MSG_NOSIGNAL);
        });
        std::vector<unsigned char> buffer(256 * 1024);
        bool asked = false;
        uint32_t seen = 0xFFFFFFFFu;
        int updates = 0;
        for (;;) {
            const ssize_t n = recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n <= 0 || core.Feed(buffer.data(), size_t(n)) != 0) {
                m_state = 100 + int(core.GetState());
                return;
            }
            m_state = int(core.GetState());
            // Asked once, on the first read that leaves the core in its normal state; later reads
            // skip it.
            if (!asked && core.GetState() == CShareViewerCore::kNormal) {
                core.SendFullScreenRequest();
                asked = true;
            }
            // One read may hold part of an update or several. The pixel is looked at only when the
            // count of finished updates has moved.
            if (core.UpdatesCompleted() == updates)
                continue;
            updates = core.UpdatesCompleted();
            m_updates = updates;
            // The marker's centre, pixel 64, 64, well away from its edges.
            const uint32_t colour = core.PixelRgb(kMarkerX + kMarkerSize / 2, kMarkerY + kMarkerSize / 2);
            // Only a change of colour can be a sample. Updates caused by the moving window alone
            // leave the marker as it was and would otherwise record the same step again.
            if (colour == seen)
                continue;
            seen = colour;
            std::lock_guard lock(m_expected.mutex);
            // A colour that arrives after the next step was published no longer matches and leaves
            // no sample, so late paints show as a lower "paints" count and not as long latencies.
            if (colour == m_expected.colour)
                m_expected.latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - m_expected.since).count());
        }
    }

    int m_fd;
    Expected& m_expected;
    std::atomic<int> m_updates {0};
    std::atomic<int> m_state {-1};
    std::thread m_thread;
};

// Returns a connected loopback socket that the caller owns, or -1 when the connection fails.
int TcpConnect(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    // Sends small messages at once instead of holding them back to be merged, which would add to
    // the measured time.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The steps of the scene, each measured by every viewer.
void Measure(Scene& scene, Expected& expected, const std::vector<std::unique_ptr<TimedViewer>>& viewers)
{
    // Waits until each viewer has finished a first update, for 20 s at most, so that setting up
    // the stream does not count in the first steps.
    const auto ready = Clock::now() + 20s;
    while (Clock::now() < ready
           && !std::all_of(viewers.begin(), viewers.end(), [](const auto& v) { return v->Streaming(); }))
        std::this_thread::sleep_for(20ms);
    for (int step = 0; step < kSteps; ++step) {
        {
            // Published before the screen changes: a fast viewer could otherwise decode the new
            // colour while the old one is still expected and lose the sample. The block ends the
            // lock before the sleep, so viewers can record meanwhile.
            std::lock_guard lock(expected.mutex);
            expected.colour = uint32_t(kColours[step % 7]);
            expected.since = Clock::now();
        }
        scene.Step(step);
        std::this_thread::sleep_for(150ms);
    }
}

// Polls every 10 ms on the calling thread and returns false once the limit has passed. The
// condition is tested first, so one that already holds returns without sleeping. What it reads may
// be set by other threads and must be atomic or locked.
template <typename Done>
bool WaitFor(Done done, std::chrono::seconds limit = 20s)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The host joined to its viewers directly: libMorrel.so's one host, its one
// viewer a tee over the viewers' TCP connections.
class DirectLink final : public IShareViewer {
public:
    // Borrows the sockets; RunDirect closes them after the host has stopped.
    explicit DirectLink(std::vector<int> fds) : m_fds(std::move(fds)) {}
    int SendVersion(int, const char* b, int n) override { return Send(b, n); }
    int Reserved(int, const char*, int) override { return 0; }
    int SendHostInit(int, const char* b, int n) override { return Send(b, n); }
    int SendHostInfo(int, const char* b, int n) override { return Send(b, n); }
    int SendFullScreenFlag(int, const char* b, int n) override { return Send(b, n); }
    int SendUpdate(int, const char* b, int n) override { return Send(b, n); }
    bool IsReady() override { return true; }
    int SendScreenSize(int, const char* b, int n) override { return Send(b, n); }

private:
    // Writes one block to each socket in turn and returns 1 if all took it whole, else 0. A failed
    // socket ends only its own turn; the ones after it still get the block.
    int Send(const char* bytes, int length)
    {
        // Held for the whole block, so blocks sent from two threads cannot mix within a viewer's
        // stream.
        std::lock_guard lock(m_mutex);
        int sent = 1;
        for (const int fd : m_fds) {
            const char* at = bytes;
            int left = length;
            while (left > 0) {
                // send may take only part: if 60,000 of 100,000 bytes go, the next turn sends the
                // remaining 40,000. MSG_NOSIGNAL turns a closed peer into an error return instead
                // of a signal that ends the process.
                const ssize_t n = send(fd, at, size_t(left), MSG_NOSIGNAL);
                if (n <= 0) {
                    sent = 0;
                    break;
                }
                at += n;
                left -= int(n);
            }
        }
        return sent;
    }
    std::vector<int> m_fds;
    std::mutex m_mutex;
};

IShareHost* Morrel()
{
    std::string folder = MeetingdPath();
    folder = folder.substr(0, folder.rfind('/'));
    // The library is looked for beside meetingd. Its handle is never closed, because the host's
    // code lives in it. RTLD_NOW makes an unresolved function fail here, as a null handle, and not
    // later in a run.
    void* library = dlopen((folder + "/libMorrel.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto create = library ? reinterpret_cast<IShareHost* (*)()>(dlsym(library, "CreateHost")) : nullptr;
    return create ? create() : nullptr;
}

void RunDirect(benchmark::State& state, Scene& scene, int viewerCount, Expected& expected)
{
    IShareHost* host = Morrel();
    if (host == nullptr) {
        state.SkipWithError("no libMorrel.so");
        return;
    }
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at 0, so the system picks a free one; getsockname below reads it back for
    // the viewers.
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 64);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    host->SetShareTarget(0, 0, 0, 0);
    host->Start(0);
    host->SetColorDepth(16);
    std::vector<int> hostFds;
    std::vector<std::unique_ptr<TimedViewer>> viewers;
    for (int i = 0; i < viewerCount; ++i) {
        // The listening socket's queue completes the connection before accept runs, so one thread
        // can make both ends. Accepting after each connect keeps hostFds and viewers in the same
        // order.
        const int viewerFd = TcpConnect(ntohs(address.sin_port));
        const int hostFd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        const int one = 1;
        setsockopt(hostFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        hostFds.push_back(hostFd);
        viewers.push_back(std::make_unique<TimedViewer>(viewerFd, expected));
    }
    // Every viewer is connected before the host says its version, so each
    // one reads the same stream from its first byte.
    DirectLink link(hostFds);
    host->AddViewer(1, &link);
    host->ResetViewer(1, 1);
    // One reader for each socket. Only the first viewer's bytes reach the host, which knows of a
    // single viewer; the others' are read and dropped so that their sends do not block on a full
    // buffer.
    std::vector<std::thread> readers;
    for (size_t i = 0; i < hostFds.size(); ++i)
        readers.emplace_back([host, first = i == 0, fd = hostFds[i]] {
            char buffer[65536];
            for (;;) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0 || (first && host->OnViewerData(1, buffer, int(n)) == 0))
                    return;
            }
        });
    // The result is not used, since the count below decides whether the run goes on.
    WaitFor([&] { return std::all_of(viewers.begin(), viewers.end(), [](const auto& v) { return v->Streaming(); }); },
            10s);
    // Shared by the failed and the measured path. Shutdown wakes the readers so they can be
    // joined, and the sockets are closed only when no reader or viewer thread is left to use them.
    const auto finish = [&] {
        host->Stop();
        for (const int fd : hostFds)
            shutdown(fd, SHUT_RDWR);
        for (auto& reader : readers)
            reader.join();
        viewers.clear();
        for (const int fd : hostFds)
            close(fd);
        close(listener);
    };
    const auto streaming = std::count_if(viewers.begin(), viewers.end(), [](const auto& v) { return v->Streaming(); });
    if (streaming != viewerCount) {
        // Reported rather than measured: a reference with fewer viewers is no reference.
        state.SkipWithError(("the host streams to " + std::to_string(streaming) + " of " + std::to_string(viewerCount)
                             + " viewers joined to it directly").c_str());
        finish();
        return;
    }
    Measure(scene, expected, viewers);
    finish();
}

// Keeps the three answers RunRelay waits for and ignores other events. The fields are atomic
// because WaitFor polls them while callbacks may arrive on another thread.
class QuietSink final : public IRtmpClientSink {
public:
    void OnConnectStatus(AMFVariant* status, const std::string&) override
    {
        connected = (*status)["invoke"]["parameters"][1]["code"].AsString() == "NetConnection.Connect.Success";
    }
    void OnInvoke(AMFVariant* invoke) override
    {
        if ((*invoke)["invoke"]["functionName"].AsString() == "ClientFunc_EnablePresence")
            id = (*invoke)["invoke"]["parameters"][1]["m_MeetBuddyID"].AsUInt();
    }
    // 0 means no answer yet, 1 success and 2 anything else, so a refusal ends RunRelay's wait at
    // once instead of after 20 s.
    void OnStartHostStatus(const std::string& status) override { hostStatus = status == "NetConnection.StartHost.Success" ? 1 : 2; }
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

    std::atomic<bool> connected {false};
    std::atomic<uint32_t> id {0};
    std::atomic<int> hostStatus {0};
};

void RunRelay(benchmark::State& state, Scene& scene, int viewerCount, Expected& expected)
{
    TempDir dir("share-bench-");
    ChildProcess meetingd;
    // Chosen up front because meetingd gets it on its command line; the RTMP port is handed to the
    // lambda by StartListening.
    const uint16_t sharePort = FreeLoopbackPort();
    const uint16_t rtmpPort = meetingd.StartListening(
        MeetingdPath(),
        [&](uint16_t port) {
            return std::vector<std::string> {"--rtmp-port", std::to_string(port), "--http-port", "0", "--share-port",
                                             std::to_string(sharePort), "--db", dir.File("meetingd.db").string()};
        },
        dir.File("meetingd.log").string());
    if (rtmpPort == 0 || !WaitForLoopbackListener(sharePort)) {
        state.SkipWithError("meetingd did not start");
        return;
    }
    // Declared before the host, so on an early return the host is destroyed first and its sink is
    // still there.
    QuietSink sink;
    RtmpMediaClient host;
    host.SetEventSink(&sink);
    host.Initialize();
    ConnectInfo info = AMFVariant::MakeObject();
    info["serverip"] = "127.0.0.1";
    info["serverTcpPort"] = std::to_string(rtmpPort);
    info["meetingID"] = "1001";
    host.Connect(AMFVariant(), info);
    if (!WaitFor([&] { return sink.connected.load(); })) {
        state.SkipWithError("the host did not connect");
        return;
    }
    host.Call("ServerFunc_EnablePresence", MakeCallParameters({}));
    // The id from this answer is needed twice: to start the host and to name it in each viewer's
    // ticket request.
    WaitFor([&] { return sink.id.load() != 0; });
    host.SetShareColorMode(false);
    host.StartAppShareHost(0, 1001, sink.id, "127.0.0.1", sharePort);
    if (!WaitFor([&] { return sink.hostStatus.load() != 0; }) || sink.hostStatus != 1) {
        state.SkipWithError("the host did not start");
        return;
    }
    // The participants stay joined for the whole run. Being declared first, they also outlive the
    // viewers on an early return.
    std::vector<std::unique_ptr<TestParticipant>> participants;
    std::vector<std::unique_ptr<TimedViewer>> viewers;
    for (int i = 0; i < viewerCount; ++i) {
        participants.push_back(std::make_unique<TestParticipant>(rtmpPort, "1001", "viewer" + std::to_string(i)));
        TestParticipant& p = *participants.back();
        if (!p.ConnectAndJoin()) {
            state.SkipWithError("a viewer did not join");
            return;
        }
        RtmpCommand call = RtmpCommand::FromCall("ServerFunc_GetShareTicket",
                                                 MakeCallParameters({int(ShareLinkHello::kRoleViewer), sink.id.load()}), 9);
        p.Connection().SendCommand(call);
        RtmpCommand reply;
        if (!p.WaitFor("_result", reply) || reply.arguments.empty()) {
            state.SkipWithError("no ticket");
            return;
        }
        const int fd = TcpConnect(sharePort);
        const std::string hello = ShareLinkHello::Build(ShareLinkHello::kRoleViewer, reply.arguments[0].AsString());
        // Starts as a refusal; only a 0 from the relay accepts the viewer. Exactly one byte is
        // read, because what follows belongs to the share stream and must be left for TimedViewer.
        char answer = 1;
        if (fd < 0 || send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) != ssize_t(hello.size())
            || recv(fd, &answer, 1, 0) != 1 || answer != 0) {
            state.SkipWithError("the relay refused a viewer");
            return;
        }
        viewers.push_back(std::make_unique<TimedViewer>(fd, expected));
    }
    Measure(scene, expected, viewers);
    // Joins the viewer threads while the host is still sharing, so stopping it cannot affect the
    // samples.
    viewers.clear();
    host.StopAppShareHost();
    host.Close(0);
    host.SetEventSink(nullptr);
}

// Arguments: relay (1) or direct (0), viewers.
void ShareCaptureToPaint(benchmark::State& state)
{
    Scene scene;
    if (!scene.Valid()) {
        state.SkipWithError("no display: run under xvfb-run -s \"-screen 0 1920x1080x24\"");
        return;
    }
    const bool relay = state.range(0) != 0;
    const int viewerCount = int(state.range(1));
    // Lives outside the loop and collects the samples of all viewers in one list, so the
    // percentiles are over viewers and steps together.
    Expected expected;
    for (auto _ : state) {
        if (relay)
            RunRelay(state, scene, viewerCount, expected);
        else
            RunDirect(state, scene, viewerCount, expected);
    }
    std::lock_guard lock(expected.mutex);
    // Tells how complete the run was: 10 viewers that each see all 60 changes give 600. A skipped
    // run has no samples and its percentiles are 0.
    state.counters["paints"] = double(expected.latencies.size());
    state.counters["p50_ms"] = Percentile(expected.latencies, 0.5);
    state.counters["p99_ms"] = Percentile(expected.latencies, 0.99);
}

} // namespace

// Each direct run comes just before the relay run with as many viewers. The arguments and the
// iteration count form the names used in the rows below, so a change here must be made there too.
BENCHMARK(ShareCaptureToPaint)->Args({0, 1})->Args({1, 1})->Args({0, 10})->Args({1, 10})->Iterations(1)->Unit(benchmark::kSecond);

// The first name is the relay run and the second the direct one. A relay p50 of 36 ms against 30
// ms gives 1.2, just within the limit.
TESSALY_BENCH_ROW("Share capture to paint p50 through the relay, 1 viewer", "ShareCaptureToPaint/1/1/iterations:1",
                  "ShareCaptureToPaint/0/1/iterations:1", "p50_ms", "ours/ref", "<= 1.2");
// With one viewer and 60 samples the p99 is the slowest paint, so a single delay decides it. With
// ten viewers and 600 samples it is index 594, which leaves five slower ones out.
TESSALY_BENCH_ROW("Share capture to paint p99 through the relay, 1 viewer", "ShareCaptureToPaint/1/1/iterations:1",
                  "ShareCaptureToPaint/0/1/iterations:1", "p99_ms", "ours/ref", "<= 1.5");
TESSALY_BENCH_ROW("Share capture to paint p50 through the relay, 10 viewers", "ShareCaptureToPaint/1/10/iterations:1",
                  "ShareCaptureToPaint/0/10/iterations:1", "p50_ms", "ours/ref", "<= 1.2");
TESSALY_BENCH_ROW("Share capture to paint p99 through the relay, 10 viewers", "ShareCaptureToPaint/1/10/iterations:1",
                  "ShareCaptureToPaint/0/10/iterations:1", "p99_ms", "ours/ref", "<= 1.5");
