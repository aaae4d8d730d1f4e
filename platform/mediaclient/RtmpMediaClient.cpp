/*
 * Runs the media client's connection on one thread of its own and passes the program's media calls
 * on to the devices, streams and shares. Connect, Close and Disconnect only queue a job; Run takes
 * the jobs in order, and RunSession holds the thread from dialing until the connection ends or
 * another job arrives. Sink events go through Deliver, one at a time under m_deliveryMutex.
 * m_mutex guards the job queue, m_live and m_activeSocket, while m_sendMutex keeps m_connection in
 * place during a send. Where both are needed, m_sendMutex is taken first.
 */
#include "RtmpMediaClient.h"

#include "CMediaDevices.h"
#include "RtmpClientConnection.h"
#include "RtmpCommand.h"
#include "SystemProxy.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kDefaultRtmpPort = 1935;

// Commands that belong to the RTMP conversation itself, not to the meeting:
// the program's invoke table never sees them.
constexpr std::array<std::string_view, 5> kProtocolCommands{"_result", "_error", "onStatus", "onBWDone", "_checkbw"};

bool IsProtocolCommand(const std::string& name) {
    return std::find(kProtocolCommands.begin(), kProtocolCommands.end(), name) != kProtocolCommands.end();
}

// Defaults of the RTMP connect command object, as a Flash client sends them.
struct ConnectDefault {
    const char* key;
    double number;
};
constexpr std::array<ConnectDefault, 5> kConnectNumbers{{
    {"capabilities", 15},
    {"audioCodecs", 3191},
    {"videoCodecs", 252},
    {"videoFunction", 1},
    {"objectEncoding", 0},
}};

// Whole milliseconds left, never negative. The steps of one attempt share a deadline: of 10000 ms,
// a dial that took 3000 leaves about 7000 for the handshake and the answer.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// A port given as text or number; 0 when absent or out of range.
uint16_t PortOf(const AMFVariant& value) {
    // Range-checked at 64 bits before the cast: 67471 is refused, where a bare cast to uint16_t
    // would turn it into 1935.
    const int64_t port = value.AsInt64();
    return port > 0 && port <= 65535 ? uint16_t(port) : 0;
}

// Built in layers: the computed fields, then the fixed numbers, then whatever the caller gave. The
// application name comes from the caller's "app", else the meeting's name, else "meeting".
AMFVariant CommandObject(const AMFVariant& given, const ConnectInfo& info, const std::string& host, uint16_t port) {
    AMFVariant object = AMFVariant::MakeObject();
    std::string app = given["app"].AsString();
    if (app.empty()) app = info["meetingName"].AsString();
    if (app.empty()) app = "meeting";
    object["app"] = app;
    object["flashVer"] = "LNX 9,0,124,2";
    const std::string authority = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    object["tcUrl"] = "rtmp://" + authority + ":" + std::to_string(port) + "/" + app;
    object["fpad"] = false;
    for (const auto& field : kConnectNumbers) object[field.key] = field.number;
    // Last, so that the caller's fields replace the defaults of the same name. Anything but a map
    // with named keys adds nothing.
    if (given.Type() == VT_Object && !given.IsArray())
        for (const auto& [key, value] : given) object[key] = value;
    return object;
}

// Gives a failure found on this side the shape of a server's "_error" answer, so the sink reads
// both in the same way.
AMFVariant FailureStatus(const char* code, const std::string& why) {
    RtmpCommand command;
    command.name = "_error";
    command.arguments.push_back(MakeRtmpStatus("error", code, why));
    return command.ToInvoke();
}

} // namespace

RtmpMediaClient::RtmpMediaClient() {
    // Non-blocking, because it is read and written with m_mutex held, and a wait there would stop
    // every thread that needs that lock.
    m_cancelFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_streams = std::make_unique<MediaStreams>(StreamLink());
    m_shares = std::make_unique<MediaShares>(StreamLink());
}

// Shares and streams end first, while the connection they send through can still be there. Only
// then is the thread told to stop, woken from whichever wait it is in, and joined.
RtmpMediaClient::~RtmpMediaClient() {
    m_shares->Shutdown();
    m_streams->StopAll();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
        // shutdown wakes a blocked receive but leaves the descriptor open, so its number cannot be
        // reused while the session still works with it.
        if (m_activeSocket >= 0) shutdown(m_activeSocket, SHUT_RDWR);
        if (m_cancelFd >= 0) eventfd_write(m_cancelFd, 1);
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        // A thread cannot join itself. OnClientThread locks m_mutex, which is why this stands
        // after the block above has released it.
        if (OnClientThread())
            m_thread.detach();
        else
            m_thread.join();
    }
    if (m_cancelFd >= 0) close(m_cancelFd);
}

// Starts the thread once, and not again after shutdown has begun. The id is stored under the same
// lock that Run takes first, so the new thread cannot get to a callback before OnClientThread
// knows it.
void RtmpMediaClient::EnsureThread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable() || m_stopping) return;
    m_thread = std::thread([this] { Run(); });
    m_threadId = m_thread.get_id();
}

// False means that the cancel descriptor could not be created; the thread is started all the same.
bool RtmpMediaClient::Initialize() {
    EnsureThread();
    return m_cancelFd >= 0;
}

bool RtmpMediaClient::IsProxyEnabled() { return SystemProxy::FromEnvironment().has_value(); }

bool RtmpMediaClient::GetDefaultProxy(std::string* host, std::string* port) {
    const auto proxy = SystemProxy::FromEnvironment();
    if (!proxy) return false;
    if (host) *host = proxy->host;
    if (port) *port = proxy->port;
    return true;
}

// Locks m_mutex, so it must not be called with that lock held.
bool RtmpMediaClient::OnClientThread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::this_thread::get_id() == m_threadId;
}

void RtmpMediaClient::SetEventSink(IRtmpClientSink* sink) {
    // On the client's thread an event may be under way: waiting would never end.
    if (OnClientThread()) {
        m_sink = sink;
        return;
    }
    // Deliver holds this mutex for the whole callback. Once it is ours, no call into the old sink
    // is running and the next one loads the new pointer.
    std::lock_guard<std::mutex> delivery(m_deliveryMutex);
    m_sink = sink;
}

void RtmpMediaClient::SetProxy(int kind, const std::string& host, int port, const std::string& user,
                               const std::string& password) {
    std::lock_guard<std::mutex> lock(m_proxyMutex);
    m_nextProxy = ProxyEndpoint{kind, host, port, user, password};
}

// Zero and negative values become 1 ms. RunSession reads the value once at its start, so an
// attempt under way keeps the deadline it has.
void RtmpMediaClient::SetConnectTimeout(int milliseconds) { m_timeoutMs = std::max(milliseconds, 1); }

// Device calls from several threads may race to be the first; call_once lets one of them build the
// object while the others wait for it.
CMediaDevices* RtmpMediaClient::GetMediaDevices() {
    std::call_once(m_devicesOnce, [this] { m_devices = std::make_unique<CMediaDevices>(); });
    return m_devices.get();
}

CRtmpVideoDevice* RtmpMediaClient::GetVideoDevice() { return GetMediaDevices()->GetVideoDevice(); }

CRtmpAudioDevice* RtmpMediaClient::GetAudioDevice() { return GetMediaDevices()->GetAudioDevice(); }

void RtmpMediaClient::ApplyVideoSettings(int sizeIndex, int fps, int kbps, const std::string& cameraName,
                                         int cameraIndex) {
    GetMediaDevices()->ApplyVideoSettings(sizeIndex, fps, kbps, cameraName, cameraIndex);
}

void RtmpMediaClient::ApplyAudioDevices(const std::string& inputName, const std::string& outputName) {
    GetMediaDevices()->ApplyAudioDevices(inputName, outputName);
}

void RtmpMediaClient::SetAudioProcessing(bool agc, bool aec) { GetMediaDevices()->SetAudioProcessing(agc, aec); }

bool RtmpMediaClient::OpenCameraControl(int protocol, int portNumber) {
    return GetMediaDevices()->OpenCameraControl(protocol, portNumber);
}

void RtmpMediaClient::CloseCameraControl() { GetMediaDevices()->CloseCameraControl(); }

void RtmpMediaClient::GetCameraControl(unsigned* protocol, unsigned* portIndex) {
    GetMediaDevices()->GetCameraControl(protocol, portIndex);
}

void RtmpMediaClient::SetTransportTcp(bool tcp) { GetMediaDevices()->SetTransportTcp(tcp); }

void RtmpMediaClient::ShowTopCaption(int align, bool italic, bool bold, bool strike, bool underline, int fontSize,
                                     uint32_t fontColor, const std::string& fontFace, const std::string& text,
                                     bool transparent, uint32_t backColor, int height, int position) {
    GetMediaDevices()->ShowTopCaption(align, italic, bold, strike, underline, fontSize, fontColor, fontFace, text,
                                      transparent, backColor, height, position);
    // After the devices have the new caption, so that the streams are handed the changed state and
    // not the one before it. The three caption calls below keep the same order.
    m_streams->SetCaptions(*GetMediaDevices());
}

void RtmpMediaClient::ShowBottomCaption(bool italic, bool bold, bool strike, bool underline, int fontSize,
                                        uint32_t fontColor, const std::string& fontFace, const std::string& text,
                                        int scrollMode, int speed, bool transparent, uint32_t backColor, int height,
                                        int position) {
    GetMediaDevices()->ShowBottomCaption(italic, bold, strike, underline, fontSize, fontColor, fontFace, text,
                                         scrollMode, speed, transparent, backColor, height, position);
    m_streams->SetCaptions(*GetMediaDevices());
}

void RtmpMediaClient::HideTopCaption() {
    GetMediaDevices()->HideTopCaption();
    m_streams->SetCaptions(*GetMediaDevices());
}

void RtmpMediaClient::HideBottomCaption() {
    GetMediaDevices()->HideBottomCaption();
    m_streams->SetCaptions(*GetMediaDevices());
}

// True says only that the attempt is queued; its outcome arrives as a connection status. The job
// holds copies of both maps, since it runs after this call has returned.
bool RtmpMediaClient::Connect(const AMFVariant& connectObject, const ConnectInfo& info) {
    Job job;
    job.kind = JobKind::Connect;
    job.connectObject = connectObject;
    job.info = info;
    {
        // A proxy set for one attempt must not leak into a later direct one.
        std::lock_guard<std::mutex> lock(m_proxyMutex);
        job.proxy = std::exchange(m_nextProxy, ProxyEndpoint{});
    }
    EnsureThread();
    Post(std::move(job));
    return true;
}

// The streams stop on the caller's thread, before the job is queued; the closed event follows
// later from the client's thread. The reason code is not used.
void RtmpMediaClient::Close(int) {
    // Nothing reaches a window once Close returns.
    m_streams->StopAll();
    EnsureThread();
    Post(Job{JobKind::Close, {}, {}, {}});
}

void RtmpMediaClient::Disconnect() {
    m_streams->StopAll();
    EnsureThread();
    Post(Job{JobKind::Disconnect, {}, {}, {}});
}

// Any new job ends the session in progress, whatever its kind. The session notices through
// Interrupted, returns to Run, and the job is taken from the queue there.
void RtmpMediaClient::Post(Job job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) return;
        m_jobs.push_back(std::move(job));
        // Cleared here and not only when the session ends, so that calls are refused from the
        // moment the program has asked for something else.
        m_live = false;
        // Wakes a receive or handshake in progress and a proxy exchange.
        if (m_activeSocket >= 0) shutdown(m_activeSocket, SHUT_RDWR);
        // The descriptor stays readable until Run drains it, so a dial that has not begun to wait
        // yet is cut short too.
        eventfd_write(m_cancelFd, 1);
    }
    m_wake.notify_all();
}

bool RtmpMediaClient::Call(const std::string& name, const AMFVariant& parameters) {
    // Held through the send, so that EndSession cannot destroy the connection under it. m_mutex is
    // released before the network is touched, or a slow server would hold up Post, whose shutdown
    // is what ends such a send.
    std::lock_guard<std::mutex> sending(m_sendMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Before the server's answer to connect a call would get us dropped.
        if (!m_live || !m_connection) return false;
    }
    return m_connection->Call(name, parameters);
}

// Tells an end the program asked for from a loss: RunSession reports a failure or loss only while
// this is false.
bool RtmpMediaClient::Interrupted() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping || !m_jobs.empty();
}

template <typename Event>
void RtmpMediaClient::Deliver(Event&& event) {
    // The lock is not recursive: delivering another event from inside a callback would deadlock.
    // Close and Connect are fine there, as they only queue.
    std::lock_guard<std::mutex> delivery(m_deliveryMutex);
    if (IRtmpClientSink* sink = m_sink.load()) event(*sink);
}

void RtmpMediaClient::DeliverStatus(AMFVariant status, const std::string& serverAddress) {
    Deliver([&](IRtmpClientSink& sink) { sink.OnConnectStatus(&status, serverAddress); });
}

void RtmpMediaClient::DeliverFailure(const char* code, const std::string& why, const std::string& serverAddress) {
    DeliverStatus(FailureStatus(code, why), serverAddress);
}

// The thread's loop, one job a turn. A connect job keeps it inside RunSession for as long as the
// meeting's connection lasts.
void RtmpMediaClient::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            eventfd_t drained;
            // One read sets the counter back to zero however many jobs were posted: after two
            // posts it holds 2 and this leaves 0, so the wake-up of the second job has to be
            // written again below.
            eventfd_read(m_cancelFd, &drained);
            // A later job is still waiting: let it cut the next wait short too.
            if (!m_jobs.empty()) eventfd_write(m_cancelFd, 1);
        }
        switch (job.kind) {
        case JobKind::Connect:
            // A new attempt allows one more closed event, even if the attempt then fails.
            m_closeReported = false;
            RunSession(job);
            break;
        case JobKind::Close:
            // One closed-connection event per leave, however often the program asks.
            if (!std::exchange(m_closeReported, true)) Deliver([](IRtmpClientSink& sink) { sink.OnSessionClosed(); });
            break;
        case JobKind::Disconnect: break;
        }
    }
}

// One connection from dialing to its end. The deadline covers dialing, handshake and the answer to
// connect together; the receive loop after them has none. Wherever a queued job is found, the
// session ends without a status of its own and leaves the reporting to that job.
void RtmpMediaClient::RunSession(const Job& job) {
    const std::string host = job.info["serverip"].AsString();
    // An absent, zero or out-of-range port falls through to the next source: first
    // "serverTcpPort", then "masterServerTcpPort", then 1935.
    uint16_t port = PortOf(job.info["serverTcpPort"]);
    if (port == 0) port = PortOf(job.info["masterServerTcpPort"]);
    if (port == 0) port = kDefaultRtmpPort;
    if (host.empty()) {
        DeliverFailure("NetConnection.Connect.Failed", "no media server address", host);
        return;
    }

    const auto deadline = Clock::now() + std::chrono::milliseconds(m_timeoutMs.load());
    ProxyDialer dialer(m_cancelFd);
    const int socket = dialer.Dial(host, port, job.proxy, RemainingMs(deadline));
    if (socket < 0) {
        // Cut short by the program: the job that did it decides what is reported.
        if (!dialer.WasCancelled() && !Interrupted())
            DeliverFailure("NetConnection.Connect.Failed", dialer.Error(), host);
        return;
    }
    const bool tunnelled = job.proxy.kind == RTMP_PROXY_SOCKS5 || job.proxy.kind == RTMP_PROXY_HTTP;
    // Through a proxy the socket's peer is the proxy itself, so the server's name as given is
    // reported instead.
    const std::string serverAddress = tunnelled ? host : ProxyDialer::PeerAddress(socket);

    auto connection = std::make_unique<RtmpClientConnection>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A job posted since the dial found no active socket to shut down, so the queue is checked
        // under the same lock that makes the socket known. Nothing owns the socket yet, hence the
        // close by hand.
        if (m_stopping || !m_jobs.empty()) {
            ::close(socket);
            return;
        }
        m_activeSocket = socket;
    }
    {
        // m_live is still false, so other threads cannot send during the handshake. This thread
        // uses m_connection without the lock later on, because it is the one that sets and resets
        // it.
        std::lock_guard<std::mutex> sending(m_sendMutex);
        m_connection = std::move(connection);
    }

    RtmpCommand reply;
    const bool answered = m_connection->Attach(socket, RemainingMs(deadline)) &&
                          m_connection->Connect(CommandObject(job.connectObject, job.info, host, port), {job.info},
                                                reply, std::max(RemainingMs(deadline), 1));
    if (!answered) {
        // Copied first, because EndSession destroys the connection that holds the text.
        const std::string error = m_connection->Error();
        EndSession(false, {}, serverAddress);
        if (!Interrupted()) DeliverFailure("NetConnection.Connect.Failed", "no RTMP answer: " + error, serverAddress);
        return;
    }
    // Another reply is a refusal. The program still gets the server's own status for it, and the
    // session ends after that.
    const bool accepted = reply.name == "_result";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set together with a look at the queue: a job posted during the handshake has already
        // cleared m_live, and a plain true would open the connection to calls again.
        m_live = accepted && !m_stopping && m_jobs.empty();
    }
    if (Interrupted()) {
        EndSession(false, {}, serverAddress);
        return;
    }
    // Before the status, so that a sink which publishes or plays straight from its callback finds
    // the streams already told of the connection.
    if (accepted) m_streams->OnConnected();
    DeliverStatus(reply.ToInvoke(), serverAddress);
    if (!accepted) {
        EndSession(false, {}, serverAddress);
        return;
    }

    std::string why;
    for (;;) {
        RtmpMessage message;
        const int got = m_connection->Receive(message, 1000);
        // Checked before the result, because Post shuts the socket down and the receive then
        // fails; that is a requested end, not a loss. Without traffic the loop comes by here about
        // once a second.
        if (Interrupted()) break;
        if (got == 0) continue;
        if (got < 0) {
            why = m_connection->Error();
            break;
        }
        // Streams see a message first, then shares; either one ends its way by returning true. Of
        // the rest, AMF0 commands outside the protocol's own set reach the program.
        if (m_streams->OnMessage(message)) continue;
        if (m_shares->OnMessage(message)) continue;
        if (message.type != RTMP_COMMAND_AMF0) continue;
        RtmpCommand command;
        // A command that cannot be decoded ends the connection, and the program hears of it as a
        // closed connection with this reason.
        if (!RtmpCommand::Decode(message.payload, command)) {
            why = "malformed command from the server";
            break;
        }
        if (IsProtocolCommand(command.name)) continue;
        AMFVariant invoke = command.ToInvoke();
        Deliver([&](IRtmpClientSink& sink) { sink.OnInvoke(&invoke); });
    }
    EndSession(!Interrupted(), why, serverAddress);
}

// Streams and shares learn of the end first, then calls are refused, then the connection is
// destroyed, and the loss is reported last. A sink that reacts to the status thus finds nothing
// left of the old session.
void RtmpMediaClient::EndSession(bool reportLoss, const std::string& why, const std::string& serverAddress) {
    m_streams->OnDisconnected();
    m_shares->OnDisconnected();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live = false;
        // Forgotten before the connection goes: a number kept longer could by then belong to
        // another descriptor, and Post would shut that one down.
        m_activeSocket = -1;
    }
    {
        // Waits for a send in progress. The lock is taken after m_mutex is released, since Call
        // takes the two in the opposite nesting and holding both here could deadlock.
        std::lock_guard<std::mutex> sending(m_sendMutex);
        m_connection.reset();
    }
    // The server or the network ended a live connection: the program hears
    // of it as a connection status, as a Flash client would.
    if (reportLoss)
        DeliverFailure("NetConnection.Connect.Closed", why.empty() ? "connection lost" : why, serverAddress);
}

void RtmpMediaClient::InitMedia(bool multiCamera, bool audioOn, bool videoOn, bool h264, IMediaWindow* mainWindow,
                                int audioMode, int) {
    m_streams->InitMedia(multiCamera, audioOn, videoOn, h264, mainWindow, audioMode);
}

void RtmpMediaClient::PublishVideo(const std::string& streamName, int index, int) {
    m_streams->PublishVideo(streamName, index);
}

void RtmpMediaClient::UnpublishVideo(const std::string& streamName, int index, int) {
    m_streams->UnpublishVideo(streamName, index);
}

void RtmpMediaClient::PublishAudio(const std::string& streamName, int) { m_streams->PublishAudio(streamName); }

void RtmpMediaClient::UnpublishAudio(const std::string& streamName, int) { m_streams->UnpublishAudio(streamName); }

void RtmpMediaClient::PlayVideo(int userId, const std::string& streamName, IMediaWindow* window, int index, int,
                                bool) {
    // The orientation flag is not passed on; a rotation reaches the streams through
    // SetVideoOrientation.
    m_streams->PlayVideo(userId, streamName, window, index);
}

void RtmpMediaClient::StopVideo(int userId, const std::string& streamName, int index) {
    m_streams->StopVideo(userId, streamName, index);
}

void RtmpMediaClient::PlayAudio(int userId, const std::string& streamName, const std::string&, bool) {
    m_streams->PlayAudio(userId, streamName);
}

void RtmpMediaClient::StopAudio(int userId, const std::string& streamName) { m_streams->StopAudio(userId, streamName); }

void RtmpMediaClient::StartLocalPreview(IMediaWindow* window, int cameraIndex, int) {
    m_streams->StartLocalPreview(window, cameraIndex);
}

void RtmpMediaClient::StopLocalPreview(int, int cameraIndex) { m_streams->StopLocalPreview(cameraIndex); }

void RtmpMediaClient::ResizeVideo(int userId, int width, int height, bool local, int index) {
    m_streams->ResizeVideo(userId, width, height, local, index);
}

void RtmpMediaClient::SetVideoOrientation(int userId, int index, int orientation) {
    m_streams->SetVideoOrientation(userId, index, orientation);
}

int RtmpMediaClient::GetSendBitrate() { return m_streams->GetSendBitrate(); }

int RtmpMediaClient::GetReceiveBitrate(int userId, int index) { return m_streams->GetReceiveBitrate(userId, index); }

void RtmpMediaClient::DetachWindow(IMediaWindow* window) { m_streams->DetachWindow(window); }

void RtmpMediaClient::MoveCamera(int code) { GetMediaDevices()->MoveCamera(code); }

void RtmpMediaClient::EnableVideoFilter(int index, int) { m_streams->EnableVideoFilter(index, true); }

void RtmpMediaClient::DisableVideoFilter(int index, int) { m_streams->EnableVideoFilter(index, false); }

void RtmpMediaClient::SetColorAdjust(int, const AMFVariant& colorAdjust) { m_streams->SetColorAdjust(colorAdjust); }

void RtmpMediaClient::SetCameraList(const AMFVariant& cameras, int) {
    // Maps with "DeviceName" in index order (a plain name is taken as it is).
    std::vector<std::string> names;
    // A camera's place in the list is its index, so an entry without a name stays in as an empty
    // string; leaving it out would shift those behind it. Entries from the 65th on are ignored.
    for (size_t i = 0; i < cameras.MapSize() && i < 64; ++i) {
        const AMFVariant& camera = cameras[i];
        names.push_back(camera.Type() == VT_Object ? camera["DeviceName"].AsString() : camera.AsString());
    }
    m_streams->SetCameraList(std::move(names));
}

// The callbacks through which streams and shares reach the connection, the sink and the devices.
// They capture this client, so they must not be called after it is gone.
MediaStreams::Link RtmpMediaClient::StreamLink() {
    MediaStreams::Link link;
    // Returns 0 when nothing was sent, otherwise the transaction id, or 1 when no transaction was
    // asked for.
    link.sendCommand = [this](RtmpCommand& command, uint32_t streamId, bool transaction) -> double {
        std::lock_guard<std::mutex> sending(m_sendMutex);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_live || !m_connection) return 0;
        }
        // Numbered under m_sendMutex, so that the ids go out in the order in which they are drawn.
        if (transaction) command.transactionId = m_connection->NextTransactionId();
        if (!m_connection->SendCommand(command, streamId)) return 0;
        return transaction ? command.transactionId : 1;
    };
    link.sendMessage = [this](const RtmpMessage& message) {
        std::lock_guard<std::mutex> sending(m_sendMutex);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_live || !m_connection) return false;
        }
        return m_connection->SendMessage(message);
    };
    link.deliver = [this](std::function<void(IRtmpClientSink&)> event) {
        // Handed to m_events and not delivered here: a caller inside a sink callback already holds
        // m_deliveryMutex, and taking it again would deadlock.
        m_events.Post([this, event = std::move(event)] { Deliver(event); });
    };
    // A callback and not a pointer, so that building the link in the constructor does not create
    // the devices.
    link.devices = [this] { return GetMediaDevices(); };
    return link;
}

void RtmpMediaClient::StartAppShareHost(uint32_t window, int, uint32_t userId, const std::string& server, int port) {
    m_shares->StartHost(window, userId, server, port);
}

void RtmpMediaClient::StopAppShareHost() { m_shares->StopHost(); }

void RtmpMediaClient::SetShareFrameRate(int fps) { m_shares->SetFrameRate(fps); }

void RtmpMediaClient::SetShareColorMode(bool eightBits) { m_shares->SetColorMode(eightBits); }

AMFVariant RtmpMediaClient::GetShareableWindows() { return MediaShares::ShareableWindows(); }

void RtmpMediaClient::JoinAppShare(int, uint32_t hostId, uint32_t, const std::string& server, uint16_t port,
                                   IMediaWindow* window, int) {
    m_shares->Join(hostId, server, port, window);
}

void RtmpMediaClient::LeaveAppShare() { m_shares->Leave(); }

void RtmpMediaClient::FitAppShareView(IMediaWindow* window) { m_shares->Fit(window); }

void RtmpMediaClient::EnableRemoteControl(bool locked) { m_shares->EnableRemoteControl(locked); }

void RtmpMediaClient::SendAppSharePointer(int x, int y, int buttonMask) { m_shares->Pointer(x, y, buttonMask); }

void RtmpMediaClient::SendAppShareKey(uint32_t keysym, bool down) { m_shares->Key(keysym, down); }

int RtmpMediaClient::AppShareViewWidth() const { return m_shares->ViewWidth(); }

void RtmpMediaClient::StartScreenCapture(int, uint32_t window, int) {
    const bool started = m_streams->StartScreenCapture(window);
    // The call itself returns nothing, so this event is how the program learns whether the capture
    // started.
    m_events.Post([this, started] { Deliver([started](IRtmpClientSink& sink) { sink.OnShareHostConnected(started); }); });
}

void RtmpMediaClient::StopScreenCapture() { m_streams->StopScreenCapture(); }

bool RtmpMediaClient::StartMediaShare(const std::string& path) {
    // Must come before the new file's readers are set, since it clears both of them. It also means
    // that an earlier share ends even if the new file cannot be opened.
    StopMediaShare();
    auto file = std::make_shared<MediaFileSource>();
    const bool opened = file->Open(path);
    const int64_t length = opened ? file->DurationSeconds() : 0;
    if (opened) {
        {
            std::lock_guard<std::mutex> lock(m_mediaFileMutex);
            m_mediaFile = file;
        }
        // The readers hold the file, so a capture or microphone still reading outlives a stop.
        // A file without pictures leaves the camera on.
        if (file->HasVideo())
            m_streams->SetMediaPictures([file](std::vector<uint8_t>& rgb, int* width, int* height) {
                return file->Read(rgb, width, height);
            });
        // A file without sound sets no reader here, just as one without pictures sets none above.
        if (file->HasSound()) m_streams->SetMediaSound([file](int16_t* frame) { return file->ReadSound(frame); });
    }
    // Sent in either case; a length of 0 tells the program that the file could not be opened.
    m_events.Post([this, length] { Deliver([length](IRtmpClientSink& sink) { sink.OnMediaDuration(length); }); });
    return opened;
}

void RtmpMediaClient::PauseMediaShare() {
    // Keeps the file from being exchanged by a start or stop meanwhile. Without a share, pausing,
    // resuming and seeking do nothing.
    std::lock_guard<std::mutex> lock(m_mediaFileMutex);
    if (m_mediaFile) m_mediaFile->Pause();
}

void RtmpMediaClient::ResumeMediaShare() {
    std::lock_guard<std::mutex> lock(m_mediaFileMutex);
    if (m_mediaFile) m_mediaFile->Resume();
}

void RtmpMediaClient::StopMediaShare() {
    std::shared_ptr<MediaFileSource> file;
    {
        std::lock_guard<std::mutex> lock(m_mediaFileMutex);
        // Taken out under the lock, so that of two stops at once only one finds the file and
        // clears the readers. The streams are then called without the lock.
        file = std::exchange(m_mediaFile, nullptr);
    }
    if (file) {
        m_streams->SetMediaPictures({}); // the camera comes back
        m_streams->SetMediaSound({});
    }
}

void RtmpMediaClient::SeekMediaShare(int seconds) {
    std::lock_guard<std::mutex> lock(m_mediaFileMutex);
    if (m_mediaFile) m_mediaFile->Seek(seconds);
}

void RtmpMediaClient::PollMediaShare() {
    // Stays at -1 when no file is shared, and then no event is sent.
    int64_t position = -1;
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(m_mediaFileMutex);
        if (m_mediaFile) {
            position = m_mediaFile->PositionSeconds();
            finished = m_mediaFile->Finished();
            // The length is reported only once the end is reached, which is
            // how the panel tells the end from the last second.
            const int64_t length = m_mediaFile->DurationSeconds();
            // With a length of 60, a position of 60 is reported as 59 until the file has finished,
            // and as 60 from then on. A file of unknown length reports its position unchanged.
            if (length > 0) position = finished ? length : std::min(position, length - 1);
        }
    }
    // The lock is released by now, which the stop below depends on: StopMediaShare takes the same
    // mutex itself.
    if (position < 0) return;
    // At its end the file hands the stream back to the camera: nobody is left
    // looking at its last picture.
    if (finished) StopMediaShare();
    // The position was read before the stop, so the last event still carries the full length
    // although the share is already gone.
    m_events.Post([this, position] { Deliver([position](IRtmpClientSink& sink) { sink.OnMediaPosition(position); }); });
}

bool RtmpMediaClient::StartLocalRecording(int fluency, int clarity, const std::string& folder,
                                          const std::string& name) {
    // The recorder draws the meeting's sound from the streams, so it is given their sound object
    // along with the file's place.
    return m_localRecorder.Start(fluency, clarity, folder, name, m_streams->SoundForRecording());
}

void RtmpMediaClient::StopLocalRecording() { m_localRecorder.Stop(); }
