// Screen → capture → Tight encoder → viewer decoder, all in this process, on a
// private Xvfb 1920×1080×24, for the XDamage back-end, the ring back-end and a
// full-frame polling baseline with the same encoder. Each figure is also given as
// a ratio to the baseline measured in the same run.
#include "CHookCapture.h"
#include "CHookDirverCapture.h"
#include "CTightDecoder.h"
#include "CTightEncoder.h"
#include "BenchRow.h"
#include "CaptureMessages.h"
#include "FullFramePoller.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr auto kPeriod = 33ms;
// The wire format of a session's start: 16-bit colour, compression 8; no JPEG, so
// the frame markers arrive exactly.
constexpr PixelFormat kRemote16 { 16, 16, 0, 1, 31, 63, 31, 11, 5, 0, { 0, 0, 0 } };
constexpr unsigned kCompressLevel = 8;

// Baseline is the full-frame poller, Damage is CHookCapture and Ring is CHookDirverCapture;
// CaptureThread::Start makes the choice.
enum class Backend { Baseline, Damage, Ring };
enum class Scene { Moving, Typing, Video, Idle };

// At least 10 frames, also when the variable holds no number, as atoi then gives 0. The default of
// 90 frames at 33 ms is about 3 seconds of drawing.
int Frames()
{
    const char* s = std::getenv("TESSALY_CAPTURE_BENCH_FRAMES");
    return s ? std::max(10, std::atoi(s)) : 90;
}

double IdleSeconds()
{
    const char* s = std::getenv("TESSALY_CAPTURE_BENCH_IDLE_SECONDS");
    return s ? std::max(1.0, std::atof(s)) : 10.0;
}

// A 16-bit marker colour per frame that survives 565 exactly; window content never uses blue 0x80.
// The encoder scales each component with rounding, so the 8-bit value is the rounded
// expansion of the 5- or 6-bit one: a plain shift comes back one too small from red 19 up,
// and those frames were never measured.
std::uint32_t MarkerRgb(int frame)
{
    // Five bits go to red and six to green, so the colours repeat after 2048 frames.
    const int k = frame % 2048;
    // Frame 19 gives (19 * 255 + 15) / 31 = 156, which scales back to 18.96 and rounds to 19. A
    // shift would give 152, which scales back to 18.47 and so to 18.
    const std::uint32_t red = (std::uint32_t(k & 31) * 255 + 15) / 31;
    const std::uint32_t green = (std::uint32_t((k >> 5) & 63) * 255 + 31) / 63;
    return red << 16 | green << 8 | 0x80;
}

// The pixel the decoder should hold for MarkerRgb of the same frame; the two must change together.
// Frame 37 has red 5 and green 1: 5 << 11 | 1 << 5 | 16 = 10288.
std::uint32_t Marker565(int frame)
{
    const int k = frame % 2048;
    return std::uint32_t(k & 31) << 11 | std::uint32_t((k >> 5) & 63) << 5 | (0x80 >> 3);
}

// The host's update path and a viewer core in one: every update is encoded as the
// wire carries it and decoded at once.
class Pipeline {
public:
    // The capture callbacks are plain functions without a context argument and find their pipeline
    // here. So only one pipeline can run at a time, and the pointer must be set before the capture
    // starts and stay valid until its thread has ended.
    static Pipeline* s_current;

    // Screen position of the marker's top left corner, the 565 value expected there after
    // decoding, and the time the drawing was done.
    struct Marker {
        int x, y;
        std::uint32_t value;
        Clock::time_point drawn;
    };

    // Called by the drawing thread while Update searches the list on the capture thread, hence the
    // lock.
    void AddMarker(const Marker& m)
    {
        std::lock_guard lock(m_mutex);
        m_markers.push_back(m);
    }

    // Sets up both ends from the screen format the capture reports. Encoder and decoder must get
    // the same remote format and size, or the decoded pixels could not be compared with Marker565.
    static void OnInit(int bits, int redMax, int greenMax, int blueMax, int redShift, int greenShift, int blueShift,
                       int, int width, int height)
    {
        Pipeline& p = *s_current;
        p.m_local = { static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits == 32 ? 24 : 16), 0, 1,
                      static_cast<std::uint16_t>(redMax), static_cast<std::uint16_t>(greenMax),
                      static_cast<std::uint16_t>(blueMax), static_cast<std::uint8_t>(redShift),
                      static_cast<std::uint8_t>(greenShift), static_cast<std::uint8_t>(blueShift), { 0, 0, 0 } };
        p.m_encoder.Init();
        p.m_encoder.SetLocalFormat(p.m_local, width, height);
        p.m_encoder.SetRemoteFormat(kRemote16);
        p.m_encoder.SetCompressLevel(kCompressLevel);
        p.m_encoder.SetQualityLevel(0xFF);
        p.m_decoder.SetFormat(kRemote16, width, height);
    }

    static void OnUpdate(const UpdateInfo* info) { s_current->Update(*info); }
    static void OnPixelFormat(int, int, int, int, int, int, int) {}
    static void OnScreenSize(std::uint16_t, std::uint16_t) {}
    static void OnFullRefresh() {}
    static void OnError(int) {}

    CaptureParams Params() const
    {
        // Only its address is used; being static, it stays valid after Params has returned.
        static int module;
        return { &module, 0, 0, OnUpdate, OnInit, OnPixelFormat, OnScreenSize, OnFullRefresh, OnError };
    }

    // Drops what the first full-screen updates added. The markers and m_nLastSeen stay, because
    // the one indexes the other.
    void ResetCounts()
    {
        std::lock_guard lock(m_mutex);
        m_bytes = m_raw16 = 0;
        m_updates = 0;
        m_latencies.clear();
    }

    std::uint64_t Bytes() const { return m_bytes; }
    std::uint64_t Raw16() const { return m_raw16; }
    std::vector<double> Latencies()
    {
        std::lock_guard lock(m_mutex);
        return m_latencies;
    }

private:
    // One put can yield several results, so this reads until GetResult stops returning 0. Only the
    // encoded payload is counted, and each piece is decoded before the next put, which keeps the
    // viewer's picture in step.
    void Drain()
    {
        CodecRect rect {};
        const std::uint8_t* data = nullptr;
        int length = 0;
        while (m_encoder.GetResult(&rect, &data, &length) == 0) {
            m_bytes += static_cast<std::uint64_t>(length);
            m_decoder.Decode(rect, data, static_cast<std::size_t>(length));
        }
    }

    void Update(const UpdateInfo& info)
    {
        // From edges to position and size: 100, 200, 740, 680 becomes 100, 200, 640, 480.
        const auto codec = [](const UpdateRect& r) {
            return CodecRect { static_cast<std::uint16_t>(r.left), static_cast<std::uint16_t>(r.top),
                               static_cast<std::uint16_t>(r.right - r.left),
                               static_cast<std::uint16_t>(r.bottom - r.top) };
        };
        // Copies go first: they move pixels the viewer already has, and changed areas sent earlier
        // could overwrite the source. For the raw size a copy counts like any other area, at two
        // bytes a pixel, so a 640x480 move adds 614400 bytes.
        for (int i = 0; i < info.copiedCount; ++i) {
            const CodecPoint delta { info.copyDeltaX, info.copyDeltaY };
            m_encoder.PutCopy(delta, codec(info.copiedRects[i]));
            Drain();
            m_raw16 += std::uint64_t(info.copiedRects[i].right - info.copiedRects[i].left)
                * (info.copiedRects[i].bottom - info.copiedRects[i].top) * 2;
        }
        for (int i = 0; i < info.changedCount; ++i) {
            m_encoder.PutRect(info.framebuffer, codec(info.changedRects[i]));
            Drain();
            m_raw16 += std::uint64_t(info.changedRects[i].right - info.changedRects[i].left)
                * (info.changedRects[i].bottom - info.changedRects[i].top) * 2;
        }
        ++m_updates;
        // The newest frame whose marker the viewer now shows.
        const auto now = Clock::now();
        std::lock_guard lock(m_mutex);
        // Searches from the newest marker down to the last one seen and stops at the first match.
        // Frames that were overtaken get no latency, so there can be fewer latencies than frames
        // drawn.
        for (int f = static_cast<int>(m_markers.size()) - 1; f > m_nLastSeen; --f) {
            const Marker& m = m_markers[f];
            // Two pixels in from the corner, well inside the 8x8 marker.
            if (m_decoder.PixelAt(m.x + 2, m.y + 2) == m.value) {
                m_latencies.push_back(std::chrono::duration<double, std::milli>(now - m.drawn).count());
                m_nLastSeen = f;
                break;
            }
        }
    }

    CTightEncoder m_encoder;
    CTightDecoder m_decoder;
    PixelFormat m_local {};
    std::mutex m_mutex;
    std::vector<Marker> m_markers;
    // Starts at -1 so that marker 0 can be found too.
    int m_nLastSeen = -1;
    std::vector<double> m_latencies;
    // Atomic because the capture thread adds to them while the getters read without the lock.
    std::atomic<std::uint64_t> m_bytes { 0 };
    std::atomic<std::uint64_t> m_raw16 { 0 };
    int m_updates = 0;
};

Pipeline* Pipeline::s_current = nullptr;

// The capture thread as the controller runs it: the change messages as they come,
// an update every period.
class CaptureThread {
public:
    // Runs the capture on its own thread and returns once its first update has been handled, or
    // false if no back-end could be made. The thread keeps using the pipeline by reference, so the
    // pipeline must outlive it.
    bool Start(Backend backend, const std::string& display, Pipeline& pipeline)
    {
        std::promise<bool> ready;
        auto started = ready.get_future();
        m_thread = std::thread([&, backend, display] {
            EnsureThreadQueue();
            std::unique_ptr<ICaptureObject> capture;
            if (backend == Backend::Damage)
                capture = CHookCapture::GetInstance(pipeline.Params(), display);
            else if (backend == Backend::Ring)
                capture = CHookDirverCapture::GetInstance(pipeline.Params(), display);
            else {
                // The poller is handed over only after Init returns 0; otherwise capture stays
                // null and the start is reported as failed.
                auto poller = std::make_unique<FullFramePoller>(pipeline.Params(), display);
                if (poller->Init(0) == 0)
                    capture = std::move(poller);
            }
            if (!capture) {
                ready.set_value(false);
                return;
            }
            // The opening sequence, done before the caller is released: initialisation, a request
            // for the whole screen, then the update that delivers it.
            capture->HandleMessage(WM_CAPTURE_INIT_DONE, 0, 0);
            capture->HandleMessage(WM_CAPTURE_FULL_REFRESH, 0, 0);
            capture->HandleMessage(WM_CAPTURE_UPDATE, 0, 0);
            ready.set_value(true);
            // As the controller runs it: a cycle every period, or after the periods
            // a still capture object allows unless a message arrives first.
            auto last = Clock::now();
            int quiet = 0;
            while (!m_bQuit) {
                MSG msg;
                // Takes all waiting messages before looking at the clock. Any message ends the
                // quiet stretch, so the next cycle is due one period after the last.
                while (PeekMessage(&msg, true)) {
                    capture->HandleMessage(msg.message, msg.wParam, msg.lParam);
                    quiet = 0;
                }
                const auto now = Clock::now();
                // With 3 quiet periods the next cycle is due 4 * 33 = 132 ms after the last one,
                // unless a message comes first.
                const auto due = last + kPeriod * (1 + quiet);
                if (now >= due) {
                    // Whole periods since the last cycle; the update is told how many were passed
                    // over. After 100 ms that is 3 periods, so 2 is passed; after 40 ms it is 1,
                    // so 0 is passed.
                    const auto periods = (now - last) / kPeriod;
                    // Noted before the update is handled, so waiting threads get the time the
                    // cycle began, not when encoding was done.
                    NoteCycle();
                    capture->HandleMessage(WM_CAPTURE_UPDATE, periods >= 2 ? WPARAM(periods - 1) : 0, 0);
                    // Counts from now and not from the due time, so a late cycle does not cause a
                    // burst of catch-up cycles.
                    last = now;
                    quiet = std::max(0, capture->QuietPeriods());
                    continue;
                }
                // The cast cuts off the fraction: 5.7 ms left becomes 5, plus 1 is 6. Without the
                // extra millisecond the last part of a period would be a run of zero-length waits.
                WaitMessage(static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1));
            }
        });
        return started.get();
    }
    // The loop sees the flag when its current wait ends, so this can take as long as the quiet
    // periods last. A second call does nothing more, which lets the destructor follow an explicit
    // Stop.
    void Stop()
    {
        m_bQuit = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    ~CaptureThread() { Stop(); }

    // Read this before an event and pass it to WaitForCycleAfter to wait for a cycle that began
    // later.
    std::uint64_t Cycles()
    {
        std::lock_guard lock(m_cycleMutex);
        return m_nCycles;
    }
    // When the newest cycle began, once one has begun after the first `seen`
    // cycles (or after ten periods without one).
    Clock::time_point WaitForCycleAfter(std::uint64_t seen)
    {
        std::unique_lock lock(m_cycleMutex);
        // The count in the condition covers a cycle that began before the wait as well as a
        // wake-up without cause. After 330 ms without a new cycle the time of the older one is
        // returned.
        m_cycleBegun.wait_for(lock, 10 * kPeriod, [&] { return m_nCycles > seen; });
        return m_lastCycle;
    }

private:
    void NoteCycle()
    {
        {
            std::lock_guard lock(m_cycleMutex);
            ++m_nCycles;
            m_lastCycle = Clock::now();
        }
        // Notified after the lock is released, so the woken thread does not have to wait for it
        // again.
        m_cycleBegun.notify_all();
    }

    std::thread m_thread;
    std::atomic<bool> m_bQuit { false };
    std::mutex m_cycleMutex;
    std::condition_variable m_cycleBegun;
    std::uint64_t m_nCycles = 0;
    Clock::time_point m_lastCycle = Clock::now();
};

// Where in the capture's period frame f of the moving window is drawn: spread
// evenly over the period whatever the number of frames (golden-ratio steps).
Clock::duration DrawOffset(int frame)
{
    // Frame 0 falls at 0.5 of the period, 16.5 ms; frame 1 at 0.118, about 3.9 ms; frame 2 at
    // 0.736, about 24.3 ms.
    const double fraction = std::fmod(0.5 + frame * 0.6180339887498949, 1.0);
    return std::chrono::duration_cast<Clock::duration>(kPeriod * fraction);
}

// User and system CPU time of another process, read from /proc; 0 when its stat line can't be
// read.
double ServerCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The process name stands in parentheses and may itself hold blanks or parentheses, so fields
    // are counted only from the last closing one.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // The text after the name begins with field 3, the state; fields 14 and 15 are the user and
    // system time in clock ticks.
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Covers all threads of this process: capture, encoder, decoder and the drawing itself. The X
// server is a process of its own and is measured apart.
double ProcessCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Stays all zero when the server or the capture doesn't start; the ratios in CaptureScene guard
// against such zeros.
struct Result {
    double p50 = 0, p99 = 0;
    double bytesPerFrame = 0, raw16PerFrame = 0;
    double cpuPercent = 0, serverCpuPercent = 0;
    std::size_t framesSeen = 0;
};

// The baseline's result for each scene, which the other back-ends of the same run are compared
// with.
std::map<int, Result> g_baseline;

// Nearest rank, without interpolation, on a sorted copy. With 90 values p50 is index 0.5 * 89 +
// 0.5 = 45, and p99 is 88.61 cut to 88.
double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

// A text-like picture: black glyph boxes on white lines.
Pixmap TextPixmap(Display* d, int width, int height, unsigned seed)
{
    const Window root = DefaultRootWindow(d);
    Pixmap pixmap = XCreatePixmap(d, root, width, height, DefaultDepth(d, DefaultScreen(d)));
    GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XSetForeground(d, gc, 0xFFFFFF);
    XFillRectangle(d, pixmap, gc, 0, 0, width, height);
    XSetForeground(d, gc, 0x000000);
    // A fixed seed gives every back-end the same picture.
    std::mt19937 random(seed);
    // Cells of 7x16 pixels, about one in five left blank, with boxes 7 to 10 pixels high. The
    // Typing scene draws on the same grid. The caller frees the pixmap.
    for (int y = 20; y + 12 < height; y += 16)
        for (int x = 12; x + 8 < width; x += 7)
            if (random() % 5 != 0)
                XFillRectangle(d, pixmap, gc, x, y, 5, 10 - int(random() % 4));
    XFreeGC(d, gc);
    return pixmap;
}

// Plays one scene on a fresh X server and measures it from the first frame to the end of the tail.
// This thread draws over its own connection while CaptureThread captures, encodes and decodes, and
// the latencies are read once that thread has stopped.
Result RunScene(Backend backend, Scene scene)
{
    Result result;
    XvfbServer server;
    if (!server.Start(kWidth, kHeight, 24))
        return result;
    Display* d = XOpenDisplay(server.Name().c_str());
    const Window root = DefaultRootWindow(d);
    XSetWindowBackground(d, root, 0x3A6EA5);
    XClearWindow(d, root);
    const int width = scene == Scene::Video ? 320 : 640;
    const int height = scene == Scene::Video ? 240 : 480;
    int x = scene == Scene::Video ? 400 : 100, y = scene == Scene::Video ? 300 : 200;
    XSetWindowAttributes attributes {};
    const Window window = XCreateWindow(d, root, x, y, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                        0, &attributes);
    const Pixmap text = TextPixmap(d, width, height, 5);
    // With the picture as its background, the server can repaint exposed parts of the window by
    // itself.
    XSetWindowBackgroundPixmap(d, window, text);
    XMapRaised(d, window);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    GC gc = XCreateGC(d, window, 0, nullptr);
    // Makes sure the server has handled the whole set-up before the capture takes its first
    // picture.
    XSync(d, False);

    // Declared before the capture thread, so it is destroyed after that thread has been joined.
    Pipeline pipeline;
    Pipeline::s_current = &pipeline;
    CaptureThread capture;
    if (!capture.Start(backend, server.Name(), pipeline)) {
        XCloseDisplay(d);
        return result;
    }
    // Gives the first full-screen updates time to pass, then clears them from the figures.
    std::this_thread::sleep_for(300ms);
    pipeline.ResetCounts();

    std::vector<XImage*> noise;
    if (scene == Scene::Video) {
        std::mt19937 random(9);
        for (int i = 0; i < 4; ++i) {
            XImage* image = XCreateImage(d, DefaultVisual(d, 0), 24, ZPixmap, 0, nullptr, width, height, 32, 0);
            // Must come from malloc, since XDestroyImage frees the pixel data together with the
            // image.
            image->data = static_cast<char*>(std::malloc(image->bytes_per_line * height));
            // Smooth-ish moving gradients with grain, as video looks.
            for (int yy = 0; yy < height; ++yy)
                for (int xx = 0; xx < width; ++xx)
                    XPutPixel(image, xx, yy,
                              ((xx + i * 13) & 0xFF) << 16 | ((yy * 2 + i * 7) & 0xFF) << 8 | (random() & 0x3F));
            noise.push_back(image);
        }
    }

    const int frames = scene == Scene::Idle ? 0 : Frames();
    // Read after the pictures are built, so their cost is not counted as the scene's.
    const double cpu0 = ProcessCpuSeconds();
    const double server0 = ServerCpuSeconds(server.Pid());
    const auto start = Clock::now();
    int direction = 8;
    int column = 0, line = 0;
    std::uint64_t cycles = capture.Cycles();
    for (int f = 0; f < frames; ++f) {
        // The moving window waits for the capture's next cycle and is drawn at its
        // own moment of that period: every back-end meets the same spread of waits.
        // On a clock of its own the two clocks drift slowly, and where a short run
        // of them happened to lie decided the percentiles.
        if (scene == Scene::Moving)
            std::this_thread::sleep_until(capture.WaitForCycleAfter(cycles) + DrawOffset(f));
        else
            std::this_thread::sleep_until(start + f * kPeriod);
        if (scene == Scene::Moving) {
            // Turns round before the window would leave the screen, so the marker in its corner
            // stays visible. Going right from 100 in steps of 8 it gets to 1276; another step
            // would put the right edge at 1284 + 640 = 1924, past 1920.
            if (x + direction < 0 || x + width + direction > kWidth)
                direction = -direction;
            x += direction;
            XMoveWindow(d, window, x, y);
            XSetForeground(d, gc, MarkerRgb(f));
            XFillRectangle(d, window, gc, 0, 0, 8, 8);
            // The clock for the marker is read only after the server has carried out the move and
            // the fill. The window has no border, so its position is also the marker's position on
            // the screen.
            XSync(d, False);
            pipeline.AddMarker({ x, y, Marker565(f), Clock::now() });
            // Read after drawing, so the next frame waits for a cycle that began later than this
            // one's drawing.
            cycles = capture.Cycles();
        } else if (scene == Scene::Typing) {
            XSetForeground(d, gc, 0x000000);
            XFillRectangle(d, window, gc, 12 + column * 7, 20 + line * 16, 5, 10);
            // 80 columns of 7 pixels and 25 lines of 16 keep the last box, at 565, 404, inside the
            // 640x480 window.
            if (++column == 80) {
                column = 0;
                line = (line + 1) % 25;
            }
            XSync(d, False);
        } else {
            // Goes round the four pictures, so each frame differs from the one before.
            XPutImage(d, window, gc, noise[f % noise.size()], 0, 0, 0, 0, width, height);
            XSync(d, False);
        }
    }
    // The short tail lets the last frames get through capture and decoding. It counts in the wall
    // time, just as its CPU time counts.
    if (scene == Scene::Idle)
        std::this_thread::sleep_for(std::chrono::duration<double>(IdleSeconds()));
    else
        std::this_thread::sleep_for(300ms);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    result.cpuPercent = 100.0 * (ProcessCpuSeconds() - cpu0) / wall;
    result.serverCpuPercent = 100.0 * (ServerCpuSeconds(server.Pid()) - server0) / wall;
    // Joins the capture thread, after which the counts no longer change and s_current may be
    // cleared.
    capture.Stop();

    const std::vector<double> latencies = pipeline.Latencies();
    result.p50 = Percentile(latencies, 0.5);
    result.p99 = Percentile(latencies, 0.99);
    result.framesSeen = latencies.size();
    // The idle scene draws no frames and would divide by zero.
    if (frames > 0) {
        result.bytesPerFrame = double(pipeline.Bytes()) / frames;
        result.raw16PerFrame = double(pipeline.Raw16()) / frames;
    }
    Pipeline::s_current = nullptr;
    for (XImage* image : noise)
        XDestroyImage(image);
    XFreeGC(d, gc);
    XFreePixmap(d, text);
    XCloseDisplay(d);
    return result;
}

// Runs one scene and turns its result into counters. The time reported is that of the whole run
// with its set-up; the figures of interest are the counters.
void CaptureScene(benchmark::State& state, Backend backend, Scene scene)
{
    Result r;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        r = RunScene(backend, scene);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const int key = static_cast<int>(scene);
    // Stored before the lookup, so a baseline run is compared with itself and gets a ratio of 1.
    if (backend == Backend::Baseline)
        g_baseline[key] = r;
    // Null when the baseline of this scene has not run, for instance because a filter left it out;
    // the ratios are then omitted.
    const Result* base = g_baseline.count(key) ? &g_baseline[key] : nullptr;
    if (scene == Scene::Moving) {
        state.counters["p50_ms"] = r.p50;
        state.counters["p99_ms"] = r.p99;
        state.counters["frames_seen"] = double(r.framesSeen);
        if (base && base->p50 > 0)
            state.counters["p50_vs_base"] = r.p50 / base->p50;
    }
    if (scene != Scene::Idle) {
        state.counters["bytes_per_frame"] = r.bytesPerFrame;
        state.counters["raw16_per_frame"] = r.raw16PerFrame;
        // Baseline over this back-end, so above 1 means fewer bytes: 50000 against 10000 gives 5.
        if (base && r.bytesPerFrame > 0)
            state.counters["base_bytes_ratio"] = base->bytesPerFrame / r.bytesPerFrame;
    }
    state.counters["host_cpu_pct"] = r.cpuPercent;
    state.counters["xserver_cpu_pct"] = r.serverCpuPercent;
    if (scene == Scene::Idle && base && r.cpuPercent > 0)
        state.counters["base_cpu_ratio"] = base->cpuPercent / r.cpuPercent;
}

void Register()
{
    const std::pair<const char*, Scene> scenes[] = {
        { "Moving", Scene::Moving }, { "Typing", Scene::Typing }, { "Video", Scene::Video }, { "Idle", Scene::Idle } };
    const std::pair<const char*, Backend> backends[] = {
        { "Baseline", Backend::Baseline }, { "Damage", Backend::Damage }, { "Ring", Backend::Ring } };
    // The baseline comes first within each scene, because CaptureScene needs its result for the
    // ratios of the other two.
    for (const auto& [sceneName, scene] : scenes)
        for (const auto& [backendName, backend] : backends)
            benchmark::RegisterBenchmark((std::string("Capture/") + sceneName + "/" + backendName).c_str(),
                                         [backend = backend, scene = scene](benchmark::State& s) {
                                             CaptureScene(s, backend, scene);
                                         })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
}

// Registers the benchmarks while static objects are initialised, before main; the comma expression
// only supplies a value to store.
const int g_registered = (Register(), 0);

// Builds the name the library reports, for example Capture/Idle/Damage/iterations:1/manual_time.
// The ending comes from Iterations(1) and UseManualTime, so it must change if those do.
#define CAPTURE_RUN(scene, backend) "Capture/" scene "/" backend "/iterations:1/manual_time"
TESSALY_BENCH_ROW("Idle host CPU %, damage back-end", CAPTURE_RUN("Idle", "Damage"), "", "host_cpu_pct", "ours/ref",
                  "< 2");
// Here the baseline is divided by our figure, so more is better: 30 % against 2 % would give 15.
TESSALY_BENCH_ROW("Idle host CPU, damage back-end, times below the polling baseline", CAPTURE_RUN("Idle", "Damage"),
                  CAPTURE_RUN("Idle", "Baseline"), "host_cpu_pct", "ref/ours", ">= 10");
TESSALY_BENCH_ROW("Idle host CPU %, ring back-end", CAPTURE_RUN("Idle", "Ring"), "", "host_cpu_pct", "ours/ref", "< 2");
TESSALY_BENCH_ROW("Idle host CPU, ring back-end, times below the polling baseline", CAPTURE_RUN("Idle", "Ring"),
                  CAPTURE_RUN("Idle", "Baseline"), "host_cpu_pct", "ref/ours", ">= 10");
TESSALY_BENCH_ROW("Moving window, capture-to-decode p50 ms, damage back-end", CAPTURE_RUN("Moving", "Damage"), "",
                  "p50_ms", "ours/ref", "< 50");
TESSALY_BENCH_ROW("Moving window, p50 against the polling baseline, damage back-end", CAPTURE_RUN("Moving", "Damage"),
                  CAPTURE_RUN("Moving", "Baseline"), "p50_ms", "ours/ref", "<= 1");
TESSALY_BENCH_ROW("Moving window, capture-to-decode p50 ms, ring back-end", CAPTURE_RUN("Moving", "Ring"), "",
                  "p50_ms", "ours/ref", "< 50");
TESSALY_BENCH_ROW("Moving window, p50 against the polling baseline, ring back-end", CAPTURE_RUN("Moving", "Ring"),
                  CAPTURE_RUN("Moving", "Baseline"), "p50_ms", "ours/ref", "<= 1");
TESSALY_BENCH_ROW("Moving window, p99 against the polling baseline, damage back-end", CAPTURE_RUN("Moving", "Damage"),
                  CAPTURE_RUN("Moving", "Baseline"), "p99_ms", "ours/ref", "<= 1");
TESSALY_BENCH_ROW("Moving window, p99 against the polling baseline, ring back-end", CAPTURE_RUN("Moving", "Ring"),
                  CAPTURE_RUN("Moving", "Baseline"), "p99_ms", "ours/ref", "<= 1");
// Bytes are compared the same way round, baseline over ours, so 5 means a fifth of the baseline's
// traffic.
TESSALY_BENCH_ROW("Moving window, times fewer bytes than the polling baseline, damage back-end",
                  CAPTURE_RUN("Moving", "Damage"), CAPTURE_RUN("Moving", "Baseline"), "bytes_per_frame", "ref/ours",
                  ">= 5");
// The ring sends copies as changed areas, so a moved window goes out whole.
TESSALY_BENCH_ROW("Moving window, times fewer bytes than the polling baseline, ring back-end",
                  CAPTURE_RUN("Moving", "Ring"), CAPTURE_RUN("Moving", "Baseline"), "bytes_per_frame", "ref/ours", "");
TESSALY_BENCH_ROW("Typing, bytes per frame, damage back-end", CAPTURE_RUN("Typing", "Damage"),
                  CAPTURE_RUN("Typing", "Baseline"), "bytes_per_frame", "ours/ref", "");
TESSALY_BENCH_ROW("320x240 video area, bytes per frame, damage back-end", CAPTURE_RUN("Video", "Damage"),
                  CAPTURE_RUN("Video", "Baseline"), "bytes_per_frame", "ours/ref", "");
#undef CAPTURE_RUN

} // namespace
