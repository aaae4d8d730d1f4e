/*
 * Runs both sides of screen sharing over a relay: hosting a share from this machine and viewing
 * someone else's. Either side first gets a ticket through RequestTicket, whose reply arrives in
 * OnMessage, and opens a ShareLink with it. Hosting lives on one message-loop thread that runs
 * queued commands, with a reader thread passing the link's input to the host. Viewing has a thread
 * for each Join, which feeds the viewer core and presents its pictures, while calls for input and
 * size reach the same Viewing under its mutex.
 */
#include "MediaShares.h"

#include "CShareViewerCore.h"
#include "IMediaWindow.h"
#include "IShareHost.h"
#include "RtmpClient.h"
#include "RtmpCommand.h"
#include "ShareLink.h"
#include "ShareCrop.h"
#include "ShareLinkHello.h"
#include "ThreadMessage.h"
#include "XWindowQueries.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <future>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kTicketCall = "ServerFunc_GetShareTicket";
// The host thread's own messages; WM_HOST_SHARE_ENDED (1228) comes from libMorrel.so.
constexpr UINT kWakeHostThread = 0x8001;
// Its wParam carries the generation of the link that was lost, so that a late message can be told
// from a current one.
constexpr UINT kHostLinkLost = 0x8002;
constexpr int kViewerId = 1; // the relay is the host's one viewer

// libMorrel.so beside this library (an install's lib folder, a build tree's
// bin), beside the program's bin when the client is linked into a test, or by
// the loader's search.
void* OpenMorrel()
{
    std::vector<std::string> candidates;
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&OpenMorrel), &info) != 0 && info.dli_fname != nullptr) {
        std::string dir = info.dli_fname;
        dir = dir.substr(0, dir.find_last_of('/') + 1);
        candidates.push_back(dir + "libMorrel.so");
        candidates.push_back(dir + "../bin/libMorrel.so");
    }
    candidates.push_back("libMorrel.so");
    for (const std::string& path : candidates) {
        if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return library;
    }
    return nullptr;
}

} // namespace

// Shared between the waiting RequestTicket and the reply's handler; done with an empty value means
// that no ticket was given.
struct MediaShares::Ticket {
    bool done = false;
    std::string value;
};

// The relay as the host's one viewer: every send goes onto the share link.
class MediaShares::HostLink final : public IShareViewer {
public:
    int SendVersion(int, const char* bytes, int length) override { return Send(bytes, length); }
    int Reserved(int, const char*, int) override { return 0; }
    int SendHostInit(int, const char* bytes, int length) override { return Send(bytes, length); }
    int SendHostInfo(int, const char* bytes, int length) override { return Send(bytes, length); }
    int SendFullScreenFlag(int, const char* bytes, int length) override { return Send(bytes, length); }
    int SendUpdate(int, const char* bytes, int length) override { return Send(bytes, length); }
    bool IsReady() override { return link.WritableNow(); }
    int SendScreenSize(int, const char* bytes, int length) override { return Send(bytes, length); }

    ShareLink link;

private:
    // Answers 1 for sent and 0 for failed; an empty send counts as failed.
    int Send(const char* bytes, int length) { return length > 0 && link.SendAll(bytes, size_t(length)) ? 1 : 0; }
};

// What one Join works on. The viewer thread holds its own reference, so the state outlives its
// removal from m_viewing. The link is read outside the mutex, which lets Leave cancel a blocked
// receive.
struct MediaShares::Viewing {
    std::mutex mutex; // the core, the picture and deliveries to the window
    ShareLink link;
    std::unique_ptr<CShareViewerCore> core;
    IMediaWindow* window = nullptr;
    std::vector<uint32_t> picture; // the shared window's part of the host's screen
    int width = 0;
    int height = 0;
    int left = 0; // where that part lies on the host's screen
    int top = 0;
};

MediaShares::MediaShares(MediaStreams::Link link) : m_link(std::move(link)) {}

MediaShares::~MediaShares()
{
    Shutdown();
}

void MediaShares::Shutdown()
{
    // Set before Leave, so that a Join from now on does not start a viewer.
    m_shutdown = true;
    Leave();
    std::thread host;
    {
        std::lock_guard lock(m_hostMutex);
        m_hostQuit = true;
        // The thread is moved out and joined without the lock, because it takes m_hostMutex itself
        // to fetch commands.
        host = std::move(m_hostThread);
    }
    if (host.joinable()) {
        PostThreadMessage(m_hostThreadId, WM_QUIT, 0, 0);
        host.join();
    }
}

// ---- tickets ----

std::string MediaShares::RequestTicket(int role, uint32_t hostId)
{
    auto ticket = std::make_shared<Ticket>();
    RtmpCommand call = RtmpCommand::FromCall(kTicketCall, MakeCallParameters({role, hostId}));
    // Locked before the command goes out: a quick reply then waits in OnMessage until the ticket
    // is entered in m_tickets, and is not missed.
    std::unique_lock lock(m_ticketMutex);
    const double id = m_link.sendCommand(call, 0, true);
    if (id == 0)
        return {};
    m_tickets[id] = ticket;
    // Ends on a reply, a disconnect or the timeout; the last two leave the value empty. The entry
    // goes away afterwards, so a reply that comes too late matches nothing.
    m_ticketDone.wait_for(lock, std::chrono::milliseconds(kTicketTimeoutMs), [&] { return ticket->done; });
    m_tickets.erase(id);
    return ticket->value;
}

bool MediaShares::OnMessage(const RtmpMessage& message)
{
    if (message.type != RTMP_COMMAND_AMF0 || message.streamId != 0)
        return false;
    RtmpCommand command;
    if (!RtmpCommand::Decode(message.payload, command) || (command.name != "_result" && command.name != "_error"))
        return false;
    std::lock_guard lock(m_ticketMutex);
    // Replies to other calls share these names; the transaction id tells a ticket's reply from
    // them, and the rest are left to the caller by returning false.
    auto it = m_tickets.find(command.transactionId);
    if (it == m_tickets.end())
        return false;
    it->second->done = true;
    // An _error, or a result that is not a string, still ends the wait but gives no ticket.
    if (command.name == "_result" && !command.arguments.empty() && command.arguments[0].Type() == VT_String)
        it->second->value = command.arguments[0].AsString();
    m_ticketDone.notify_all();
    return true;
}

void MediaShares::OnDisconnected()
{
    std::lock_guard lock(m_ticketMutex);
    // No reply can come any more, so the waiting threads are released at once instead of sitting
    // out the timeout.
    for (auto& [id, ticket] : m_tickets)
        ticket->done = true;
    m_ticketDone.notify_all();
}

// ---- host ----

void MediaShares::ReportHostStatus(const std::string& code)
{
    m_link.deliver([code](IRtmpClientSink& sink) { sink.OnStartHostStatus(code); });
}

void MediaShares::PostHostCommand(std::function<void()> command)
{
    {
        std::unique_lock lock(m_hostMutex);
        if (m_hostQuit)
            return;
        m_hostCommands.push_back(std::move(command));
        // The host thread starts with the first command, so a client that hosts nothing has none.
        if (!m_hostThread.joinable()) {
            m_hostThread = std::thread([this] { HostThread(); });
            lock.unlock();
            // Its queue must exist before anything is posted to it.
            while (m_hostThreadId.load() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    PostThreadMessage(m_hostThreadId, kWakeHostThread, 0, 0);
}

// Runs a command on the host thread and waits until it is done. It must not be called from that
// thread, which would wait for itself.
void MediaShares::RunHostCommand(const std::function<void()>& command)
{
    {
        std::lock_guard lock(m_hostMutex);
        if (!m_hostThread.joinable())
            return; // nothing was ever hosted
    }
    // Shared because std::function needs a copyable callable and a promise cannot be copied.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    PostHostCommand([command, done] {
        command();
        done->set_value();
    });
    finished.wait();
}

void MediaShares::HostThread()
{
    // The queue is made before the id is published, since PostHostCommand takes a non-zero id as
    // leave to post.
    EnsureThreadQueue();
    m_hostThreadId = GetCurrentThreadId();
    MSG msg;
    while (GetMessage(&msg) != 0) {
        if (msg.message == WM_HOST_SHARE_ENDED) {
            DoStopHost(true);
        } else if (msg.message == kHostLinkLost) {
            // A link already replaced or stopped has an older generation, and its message must not
            // end the present share.
            if (msg.wParam == m_hostGeneration)
                DoStopHost(true);
        } else if (msg.message == kWakeHostThread) {
            // Empties the queue at one wake-up; the wake-ups left over then find nothing, which
            // does no harm.
            for (;;) {
                std::function<void()> command;
                {
                    std::lock_guard lock(m_hostMutex);
                    if (m_hostCommands.empty())
                        break;
                    command = std::move(m_hostCommands.front());
                    m_hostCommands.pop_front();
                }
                // Run without m_hostMutex, so other threads can queue commands while a start waits
                // for its ticket or link.
                command();
            }
        }
    }
    // Reached on WM_QUIT: the share ends without a status, as nobody lost it.
    DoStopHost(false);
}

bool MediaShares::LoadHost()
{
    if (m_host != nullptr)
        return true;
    // Loaded on this thread, which libMorrel.so then tells when a share ends; never unloaded.
    void* library = OpenMorrel();
    if (library == nullptr)
        return false;
    using CreateHostFunction = IShareHost* (*)();
    auto create = reinterpret_cast<CreateHostFunction>(dlsym(library, "CreateHost"));
    m_host = create != nullptr ? create() : nullptr;
    return m_host != nullptr;
}

void MediaShares::StartHost(uint32_t window, uint32_t userId, const std::string& server, int port)
{
    PostHostCommand([=, this] { DoStartHost(window, userId, server, port); });
}

void MediaShares::StopHost()
{
    RunHostCommand([this] { DoStopHost(false); });
}

void MediaShares::SetFrameRate(int fps)
{
    if (fps <= 0)
        return;
    // Kept even when nothing is hosted; DoStartHost applies it to the next share.
    m_frameRate = fps;
    RunHostCommand([this, fps] {
        if (m_host != nullptr)
            m_host->SetFrameRate(fps);
    });
}

void MediaShares::SetColorMode(bool eightBits)
{
    const int bits = eightBits ? 8 : 16;
    m_colourBits = bits;
    RunHostCommand([this, bits] {
        // The depth goes to the host just while a share runs; otherwise the stored value waits for
        // DoStartHost.
        if (m_host != nullptr && m_hostLink)
            m_host->SetColorDepth(bits);
    });
}

// Ends the former share, then gets a ticket and an open link before it touches the host, so a
// failure there leaves nothing to undo. The reader thread comes last, when the host already has
// its viewer to take data for.
void MediaShares::DoStartHost(uint32_t window, uint32_t userId, const std::string& server, int port)
{
    DoStopHost(false);
    if (port <= 0 || port > 65535 || !LoadHost()) {
        ReportHostStatus("NetConnection.StartHost.Fail");
        return;
    }
    const std::string ticket = RequestTicket(ShareLinkHello::kRoleHost, userId);
    auto link = std::make_unique<HostLink>();
    std::string error;
    if (ticket.empty() || !link->link.Open(server, uint16_t(port), ShareLinkHello::kRoleHost, ticket, kLinkTimeoutMs, &error)) {
        ReportHostStatus("NetConnection.StartHost.Fail");
        return;
    }
    // Stays 0 when no window is given or the display does not open.
    uint32_t processId = 0;
    if (window != 0) {
        if (Display* display = XOpenDisplay(nullptr)) {
            processId = XWindowQueries(display).ProcessId(window);
            XCloseDisplay(display);
        }
    }
    m_host->SetShareTarget(0, window, processId, 0);
    if (m_frameRate > 0)
        m_host->SetFrameRate(m_frameRate);
    if (m_host->Start(0) == 0) {
        m_host->Stop();
        ReportHostStatus("NetConnection.StartHost.Fail");
        return;
    }
    m_host->SetColorDepth(m_colourBits);
    m_hostLink = std::move(link);
    m_host->AddViewer(kViewerId, m_hostLink.get());
    m_host->ResetViewer(kViewerId, 1);
    // The reader gets this number by value. If a start makes it 1, the stop makes it 2 and the
    // next start 3, a late message carrying 1 is ignored.
    const uint64_t generation = ++m_hostGeneration;
    const uint32_t hostThread = m_hostThreadId;
    IShareHost* host = m_host;
    HostLink* hostLink = m_hostLink.get();
    // Works on raw pointers without a lock; they stay valid because DoStopHost joins this thread
    // before it destroys the link.
    m_hostReader = std::thread([host, hostLink, generation, hostThread] {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const long n = hostLink->link.Receive(buffer.data(), buffer.size());
            // Ends when the link closes or fails, or when the host rejects the data.
            if (n <= 0 || host->OnViewerData(kViewerId, buffer.data(), int(n)) == 0)
                break;
        }
        PostThreadMessage(hostThread, kHostLinkLost, WPARAM(generation), 0);
    });
    ReportHostStatus("NetConnection.StartHost.Success");
}

void MediaShares::DoStopHost(bool report)
{
    // m_hostLink is the mark of a running share. When the share's end and the loss of its link are
    // both announced, the second finds none and reports nothing.
    if (!m_hostLink)
        return;
    // The order matters: the host stops while its viewer still exists, the cancel frees the reader
    // from its receive, and the link goes after the reader has ended.
    m_host->Stop();
    m_hostLink->link.Cancel();
    if (m_hostReader.joinable())
        m_hostReader.join();
    m_hostLink.reset();
    ++m_hostGeneration;
    if (report)
        ReportHostStatus("NetConnection.StartHost..Exception");
}

// ---- viewer ----

void MediaShares::Join(uint32_t hostId, const std::string& server, uint16_t port, IMediaWindow* window)
{
    // Waits for the former viewer thread, so two never present at the same time.
    Leave();
    if (m_shutdown)
        return;
    auto viewing = std::make_shared<Viewing>();
    viewing->window = window;
    std::lock_guard lock(m_viewMutex);
    m_viewing = viewing;
    m_controlGiven = false;
    m_viewThread = std::thread([this, viewing, hostId, server, port] { ViewerThread(viewing, hostId, server, port); });
}

void MediaShares::Leave()
{
    std::shared_ptr<Viewing> viewing;
    std::thread thread;
    {
        std::lock_guard lock(m_viewMutex);
        // Taken out under the lock but joined outside it, so that Fit, Pointer and the size
        // queries are not held up meanwhile; they find no view.
        viewing = std::move(m_viewing);
        thread = std::move(m_viewThread);
    }
    if (!viewing)
        return;
    viewing->link.Cancel();
    // A thread still waiting for its ticket holds this up until that wait ends.
    if (thread.joinable())
        thread.join();
    m_controlGiven = false;
}

void MediaShares::ViewerThread(std::shared_ptr<Viewing> viewing, uint32_t hostId, std::string server, uint16_t port)
{
    const std::string ticket = RequestTicket(ShareLinkHello::kRoleViewer, hostId);
    std::string error;
    if (ticket.empty() || !viewing->link.Open(server, port, ShareLinkHello::kRoleViewer, ticket, kLinkTimeoutMs, &error))
        return;
    {
        std::lock_guard lock(viewing->mutex);
        // The core may keep this pointer: link is declared before core in Viewing, so the core is
        // destroyed first.
        ShareLink* link = &viewing->link;
        viewing->core = std::make_unique<CShareViewerCore>(
            [link](const unsigned char* bytes, std::size_t length) { link->SendAll(bytes, length); });
    }
    bool asked = false;
    int shown = 0;
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        const long n = viewing->link.Receive(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        // Locked after the receive, so input and Fit get their turn while the thread waits for
        // data.
        std::lock_guard lock(viewing->mutex);
        CShareViewerCore& core = *viewing->core;
        if (core.Feed(buffer.data(), size_t(n)) != 0)
            break;
        // The request goes out once, as soon as the core has reached its normal state.
        if (!asked && core.GetState() == CShareViewerCore::kNormal) {
            core.SendFullScreenRequest();
            asked = true;
        }
        // Shown after whole updates only, and not before every pixel of the
        // host's screen has come: until then the picture is partly black, which
        // the crop would take for the fill around the window.
        if (core.UpdatesCompleted() != shown && core.PictureComplete()) {
            // Remembering the count keeps data that completes no update from presenting the same
            // picture again.
            shown = core.UpdatesCompleted();
            // The screen around a shared window comes as fill: only the window is shown.
            std::vector<uint32_t> screen = core.Picture();
            const ShareArea area =
                ShareCrop::SharedWindowArea(screen, core.Width(), core.Height(), core.InfoTitle().empty());
            // When the area is the whole screen the copy is moved instead of being cut into a
            // second one.
            viewing->picture = area == ShareArea{0, 0, core.Width(), core.Height()}
                                   ? std::move(screen)
                                   : ShareCrop::Cut(screen, core.Width(), area);
            // Makes each pixel opaque: 0x00123456 becomes 0xFF123456.
            for (uint32_t& pixel : viewing->picture)
                pixel |= 0xFF000000u;
            // Pointer adds this offset to turn a point of the cut picture back into one of the
            // host's screen.
            viewing->left = area.x;
            viewing->top = area.y;
            viewing->width = area.width;
            viewing->height = area.height;
            if (viewing->window != nullptr)
                viewing->window->PresentVideoFrame(viewing->picture.data(), viewing->width, viewing->height,
                                                   viewing->width * 4);
        }
    }
    std::lock_guard lock(viewing->mutex);
    // With a width of 0, Fit, Pointer and Key do nothing more, though the Viewing stays until
    // Leave.
    viewing->width = viewing->height = 0;
    if (viewing->window != nullptr)
        viewing->window->ClearVideo();
}

// Presents the last picture again, without waiting for an update. Here as in the other calls
// m_viewMutex is taken before the Viewing's mutex; keep that order, or two threads could block
// each other.
void MediaShares::Fit(IMediaWindow* window)
{
    std::lock_guard lock(m_viewMutex);
    if (!m_viewing || m_viewing->window != window)
        return;
    std::lock_guard view(m_viewing->mutex);
    if (m_viewing->width > 0 && window != nullptr)
        window->PresentVideoFrame(m_viewing->picture.data(), m_viewing->width, m_viewing->height, m_viewing->width * 4);
}

void MediaShares::EnableRemoteControl(bool locked)
{
    // The flag is inverted: true takes the control away, false gives it.
    m_controlGiven = !locked;
}

void MediaShares::Pointer(int x, int y, int buttonMask)
{
    if (!m_controlGiven)
        return;
    std::lock_guard lock(m_viewMutex);
    if (!m_viewing)
        return;
    std::lock_guard view(m_viewing->mutex);
    // Before the first picture there is no area to map the point into, and a clamp to width - 1
    // would have an upper bound below 0.
    if (!m_viewing->core || m_viewing->width <= 0)
        return;
    // A point of the window shown, on the host's screen.
    m_viewing->core->SendPointerEvent(m_viewing->left + std::clamp(x, 0, m_viewing->width - 1),
                                      m_viewing->top + std::clamp(y, 0, m_viewing->height - 1), uint8_t(buttonMask));
}

void MediaShares::Key(uint32_t keysym, bool down)
{
    if (!m_controlGiven)
        return;
    std::lock_guard lock(m_viewMutex);
    if (!m_viewing)
        return;
    std::lock_guard view(m_viewing->mutex);
    // Keys wait for a shown picture just as the pointer does.
    if (m_viewing->core && m_viewing->width > 0)
        m_viewing->core->SendKeyEvent(keysym, down);
}

int MediaShares::ViewWidth() const
{
    std::lock_guard lock(m_viewMutex);
    if (!m_viewing)
        return 0;
    // 0 until the first picture and again after the link has ended.
    std::lock_guard view(m_viewing->mutex);
    return m_viewing->width;
}

int MediaShares::ViewHeight() const
{
    std::lock_guard lock(m_viewMutex);
    if (!m_viewing)
        return 0;
    std::lock_guard view(m_viewing->mutex);
    return m_viewing->height;
}

// Lists the windows a user could pick: those shown, with a title, and not of this process. Without
// a display the array is empty.
AMFVariant MediaShares::ShareableWindows()
{
    AMFVariant windows = AMFVariant::MakeArray();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return windows;
    {
        // The block ends the queries object before the display it works on is closed.
        const XWindowQueries queries(display);
        const uint32_t own = uint32_t(getpid());
        for (Window window : queries.TopLevelWindows()) {
            bool shown = false;
            ScreenRect rect {};
            if (!queries.TopLevelPlacement(window, shown, rect) || !shown)
                continue;
            const std::string title = queries.Title(window);
            if (title.empty() || queries.ProcessId(window) == own)
                continue;
            AMFVariant entry = AMFVariant::MakeObject();
            entry["hWnd"] = uint32_t(window);
            entry["Name"] = title;
            windows.PushToArray(entry);
        }
    }
    XCloseDisplay(display);
    return windows;
}
