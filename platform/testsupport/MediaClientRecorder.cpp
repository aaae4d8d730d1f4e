/*
 * Takes the place of a media client in tests: calls are logged instead of carried out, and the
 * test supplies the events. Record() stores a call with its arguments and thread, and the query
 * methods read that log. The Post methods queue events, which Run() passes to the sink one at a
 * time, in order, on the recorder's own thread. m_mutex guards the log and the queue, while
 * m_sinkMutex guards the sink and stays held during a callback. A callback may take m_mutex
 * through Record(), so never request m_sinkMutex while holding m_mutex.
 */
#include "MediaClientRecorder.h"

#include <utility>

// The thread may enter Run() before the constructor finishes, so the members Run() uses must be
// declared ahead of m_thread.
MediaClientRecorder::MediaClientRecorder() : m_thread([this] { Run(); }) {}

MediaClientRecorder::~MediaClientRecorder()
{
    {
        // Setting the flag under the mutex keeps Run() from missing the wake-up between testing
        // its condition and going to sleep. The destructor must not run on the recorder's own
        // thread, which cannot join itself.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

// Takes m_mutex itself, and the mutex is not recursive, so callers must record before they lock
// it. The call is assembled outside the lock, and the notification wakes WaitForOperation().
void MediaClientRecorder::Record(std::string operation, std::initializer_list<AMFVariant> arguments)
{
    MediaCall call;
    call.operation = std::move(operation);
    call.arguments = AMFVariant::MakeArray();
    for (const AMFVariant& argument : arguments)
        call.arguments.PushToArray(argument);
    call.thread = std::this_thread::get_id();
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    m_changed.notify_all();
}

// Returns a copy, so the caller can go through it without a lock while other threads keep
// recording.
std::vector<MediaCall> MediaClientRecorder::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

namespace {
// Server calls get their function name added, so Call("join", ...) is listed as "Call join" and
// not just "Call".
std::string OperationName(const MediaCall& call)
{
    return call.operation == "Call" ? "Call " + call.FunctionName() : call.operation;
}
} // namespace

std::vector<std::string> MediaClientRecorder::Operations() const
{
    std::vector<std::string> names;
    for (const MediaCall& call : Calls())
        names.push_back(OperationName(call));
    return names;
}

std::vector<MediaCall> MediaClientRecorder::ServerCalls(const std::string& functionName) const
{
    std::vector<MediaCall> found;
    for (const MediaCall& call : Calls()) {
        if (call.operation == "Call" && call.FunctionName() == functionName)
            found.push_back(call);
    }
    return found;
}

// Counts matching calls from the whole log, including those made before the wait began; use
// ClearCalls() first to count only new ones. A server call must be given in its "Call name" form.
// With a count of 0 it returns true at once.
bool MediaClientRecorder::WaitForOperation(const std::string& operation, size_t count,
                                            std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The predicate reads m_calls directly, since Calls() would lock the mutex that is already
    // held here.
    return m_changed.wait_for(lock, timeout, [&] {
        size_t seen = 0;
        for (const MediaCall& call : m_calls)
            seen += OperationName(call) == operation ? 1 : 0;
        return seen >= count;
    });
}

void MediaClientRecorder::ClearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

// --- events ---

void MediaClientRecorder::PostEvent(std::function<void(IRtmpClientSink&)> event)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    m_changed.notify_all();
}

// Builds an "onStatus" invoke whose first parameter is an empty variant and whose second is the
// info object. Only the exact success code gets the level "status"; any other code gets "error".
void MediaClientRecorder::PostConnectStatus(const std::string& code, const AMFVariant& application,
                                             const std::string& serverAddress)
{
    AMFVariant info = AMFVariant::MakeObject();
    info["code"] = code;
    info["level"] = code == "NetConnection.Connect.Success" ? "status" : "error";
    // A default-constructed variant means there is no application data, and the key is then left
    // out entirely.
    if (!(application == AMFVariant()))
        info["application"] = application;
    AMFVariant status = AMFVariant::MakeObject();
    status["invoke"]["functionName"] = "onStatus";
    status["invoke"]["parameters"] = AMFVariant::MakeArray();
    status["invoke"]["parameters"].PushToArray(AMFVariant());
    status["invoke"]["parameters"].PushToArray(info);
    // The event runs later on another thread, so it holds its own copies. The lambda is mutable
    // because the sink takes a pointer to non-const data.
    PostEvent([status, serverAddress](IRtmpClientSink& sink) mutable { sink.OnConnectStatus(&status, serverAddress); });
}

void MediaClientRecorder::PostInvoke(const std::string& functionName, const AMFVariant& parameters)
{
    AMFVariant invoke = AMFVariant::MakeObject();
    invoke["invoke"]["functionName"] = functionName;
    invoke["invoke"]["parameters"] = parameters;
    PostEvent([invoke](IRtmpClientSink& sink) mutable { sink.OnInvoke(&invoke); });
}

bool MediaClientRecorder::WaitUntilDelivered(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough, because the last event may still be running in the sink;
    // m_delivering covers that time.
    return m_changed.wait_for(lock, timeout, [&] { return m_events.empty() && m_delivering == 0; });
}

// On the recorder's own thread this is called from inside a callback, where m_sinkMutex is already
// held and locking it again would deadlock.
IRtmpClientSink* MediaClientRecorder::Sink() const
{
    if (IsClientThread())
        return m_sink;
    std::lock_guard lock(m_sinkMutex);
    return m_sink;
}

void MediaClientRecorder::Run()
{
    for (;;) {
        std::function<void(IRtmpClientSink&)> event;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || !m_events.empty(); });
            // Stopping comes before pending events, so those still queued at destruction are
            // dropped.
            if (m_stop)
                return;
            event = std::move(m_events.front());
            m_events.pop_front();
            // Raised under the same lock that removes the event, so a waiter cannot see an empty
            // queue while the event is still undelivered.
            ++m_delivering;
        }
        {
            // m_mutex is free by now, so the sink can call back into the recorder. Without a sink
            // the event is discarded and still counts as delivered.
            std::lock_guard sinkLock(m_sinkMutex);
            if (m_sink)
                event(*m_sink);
        }
        {
            std::lock_guard lock(m_mutex);
            --m_delivering;
        }
        m_changed.notify_all();
    }
}

// --- CRtmpClient ---

void MediaClientRecorder::SetDesktopProxy(bool enabled, const std::string& host, const std::string& port)
{
    // Sets what the proxy queries below answer; being test setup, it is not recorded.
    std::lock_guard lock(m_mutex);
    m_proxyEnabled = enabled;
    m_proxyHost = host;
    m_proxyPort = port;
}

bool MediaClientRecorder::Initialize()
{
    Record("Initialize", {});
    return true;
}

bool MediaClientRecorder::IsProxyEnabled()
{
    Record("IsProxyEnabled", {});
    std::lock_guard lock(m_mutex);
    return m_proxyEnabled;
}

bool MediaClientRecorder::GetDefaultProxy(std::string* host, std::string* port)
{
    Record("GetDefaultProxy", {});
    std::lock_guard lock(m_mutex);
    // An enabled proxy with an empty host counts as none, and the output strings then stay
    // unchanged. Either pointer may be null.
    if (!m_proxyEnabled || m_proxyHost.empty())
        return false;
    if (host)
        *host = m_proxyHost;
    if (port)
        *port = m_proxyPort;
    return true;
}

void MediaClientRecorder::SetEventSink(IRtmpClientSink* sink)
{
    // Only the presence of a sink is logged, because a pointer value would mean nothing in a
    // comparison.
    Record("SetEventSink", {sink != nullptr});
    // Inside a callback the delivery lock is ours already.
    if (IsClientThread()) {
        m_sink = sink;
        return;
    }
    // Waits for a callback in progress, so once this returns on another thread the previous sink
    // gets no more events and can be destroyed.
    std::lock_guard lock(m_sinkMutex);
    m_sink = sink;
}

void MediaClientRecorder::SetProxy(int kind, const std::string& host, int port, const std::string& user,
                                    const std::string& password)
{
    Record("SetProxy", {kind, host, port, user, password});
}

bool MediaClientRecorder::Connect(const AMFVariant& connectObject, const ConnectInfo& info)
{
    Record("Connect", {connectObject, info});
    std::lock_guard lock(m_mutex);
    // Opens a new session: the next Close() reports the end again. No connect result is sent from
    // here; the test posts it with PostConnectStatus().
    m_closedSent = false;
    return true;
}

bool MediaClientRecorder::Call(const std::string& name, const AMFVariant& parameters)
{
    Record("Call", {name, parameters});
    // Only the preset result is returned. A reply from the server has to be posted by the test
    // with PostInvoke().
    return m_callResult;
}

void MediaClientRecorder::Close(int reason)
{
    Record("Close", {reason});
    {
        std::lock_guard lock(m_mutex);
        // Repeated calls are all logged, but the sink hears of the end only once until the next
        // Connect().
        if (m_closedSent)
            return;
        m_closedSent = true;
    }
    // Posted after the lock is released, because PostEvent() takes m_mutex too. The sink hears of
    // it on the recorder's thread, not inside Close().
    PostEvent([](IRtmpClientSink& sink) { sink.OnSessionClosed(); });
}

void MediaClientRecorder::Disconnect()
{
    // Unlike Close(), this sends no event to the sink.
    Record("Disconnect", {});
}

void MediaClientRecorder::SetConnectTimeout(int milliseconds)
{
    Record("SetConnectTimeout", {milliseconds});
}

void MediaClientRecorder::ApplyVideoSettings(int sizeIndex, int fps, int kbps, const std::string& cameraName,
                                              int cameraIndex)
{
    Record("ApplyVideoSettings", {sizeIndex, fps, kbps, cameraName, cameraIndex});
}

void MediaClientRecorder::ApplyAudioDevices(const std::string& inputName, const std::string& outputName)
{
    Record("ApplyAudioDevices", {inputName, outputName});
}

void MediaClientRecorder::SetAudioProcessing(bool agc, bool aec)
{
    Record("SetAudioProcessing", {agc, aec});
}

bool MediaClientRecorder::OpenCameraControl(int protocol, int portNumber)
{
    Record("OpenCameraControl", {protocol, portNumber});
    // Accepts protocols 1 to 7 and ports 1 to 8, so (7, 8) succeeds and (0, 1) fails. Refused
    // attempts are logged as well.
    return protocol >= 1 && protocol <= 7 && portNumber >= 1 && portNumber <= 8;
}

void MediaClientRecorder::CloseCameraControl()
{
    Record("CloseCameraControl", {});
}

void MediaClientRecorder::SetTransportTcp(bool tcp)
{
    Record("SetTransportTcp", {tcp});
}

void MediaClientRecorder::HideTopCaption()
{
    Record("HideTopCaption", {});
}

void MediaClientRecorder::HideBottomCaption()
{
    Record("HideBottomCaption", {});
}

void MediaClientRecorder::InitMedia(bool multiCamera, bool audioOn, bool videoOn, bool h264, IMediaWindow* mainWindow,
                                    int audioMode, int reserved)
{
    // The window is logged as present or not, so expected arguments do not depend on an address.
    Record("InitMedia", {multiCamera, audioOn, videoOn, h264, mainWindow != nullptr, audioMode, reserved});
}

void MediaClientRecorder::PublishVideo(const std::string& streamName, int index, int reserved)
{
    Record("PublishVideo", {streamName, index, reserved});
}

void MediaClientRecorder::UnpublishVideo(const std::string& streamName, int index, int reserved)
{
    Record("UnpublishVideo", {streamName, index, reserved});
}

void MediaClientRecorder::PublishAudio(const std::string& streamName, int reserved)
{
    Record("PublishAudio", {streamName, reserved});
}

void MediaClientRecorder::UnpublishAudio(const std::string& streamName, int reserved)
{
    Record("UnpublishAudio", {streamName, reserved});
}

void MediaClientRecorder::PlayVideo(int userId, const std::string& streamName, IMediaWindow* window, int index,
                                    int reserved, bool oriented)
{
    Record("PlayVideo", {userId, streamName, window != nullptr, index, reserved, oriented});
}

void MediaClientRecorder::StopVideo(int userId, const std::string& streamName, int index)
{
    Record("StopVideo", {userId, streamName, index});
}

void MediaClientRecorder::PlayAudio(int userId, const std::string& streamName, const std::string& extra,
                                    bool telephone)
{
    Record("PlayAudio", {userId, streamName, extra, telephone});
}

void MediaClientRecorder::StopAudio(int userId, const std::string& streamName)
{
    Record("StopAudio", {userId, streamName});
}

void MediaClientRecorder::StartLocalPreview(IMediaWindow* window, int cameraIndex, int reserved)
{
    Record("StartLocalPreview", {window != nullptr, cameraIndex, reserved});
}

void MediaClientRecorder::StopLocalPreview(int userId, int cameraIndex)
{
    Record("StopLocalPreview", {userId, cameraIndex});
}

void MediaClientRecorder::SetVideoOrientation(int userId, int index, int orientation)
{
    Record("SetVideoOrientation", {userId, index, orientation});
}

void MediaClientRecorder::MoveCamera(int code)
{
    Record("MoveCamera", {code});
}

void MediaClientRecorder::EnableRemoteControl(bool allowed)
{
    Record("EnableRemoteControl", {allowed});
}

void MediaClientRecorder::StartAppShareHost(uint32_t window, int meetingId, uint32_t userId, const std::string& server,
                                            int port)
{
    Record("StartAppShareHost", {window, meetingId, userId, server, port});
}

void MediaClientRecorder::StopAppShareHost()
{
    Record("StopAppShareHost", {});
}

void MediaClientRecorder::SetShareFrameRate(int fps)
{
    Record("SetShareFrameRate", {fps});
}

void MediaClientRecorder::SetShareColorMode(bool eightBits)
{
    Record("SetShareColorMode", {eightBits});
}

void MediaClientRecorder::JoinAppShare(int shareId, uint32_t hostId, uint32_t localUserId, const std::string& server,
                                       uint16_t port, IMediaWindow* window, int reserved)
{
    // The port is widened to int, the type in which the other calls log their ports.
    Record("JoinAppShare", {shareId, hostId, localUserId, server, int(port), window != nullptr, reserved});
}

void MediaClientRecorder::LeaveAppShare()
{
    Record("LeaveAppShare", {});
}

void MediaClientRecorder::FitAppShareView(IMediaWindow* window)
{
    Record("FitAppShareView", {window != nullptr});
}

void MediaClientRecorder::StartScreenCapture(int mode, uint32_t window, int reserved)
{
    Record("StartScreenCapture", {mode, window, reserved});
}

void MediaClientRecorder::StopScreenCapture()
{
    Record("StopScreenCapture", {});
}

bool MediaClientRecorder::StartMediaShare(const std::string& path)
{
    Record("StartMediaShare", {path});
    // The result is preset, so a test can act out a file that does not open; the attempt is logged
    // either way.
    return m_bMediaShareOpens;
}

void MediaClientRecorder::PauseMediaShare()
{
    Record("PauseMediaShare", {});
}

void MediaClientRecorder::ResumeMediaShare()
{
    Record("ResumeMediaShare", {});
}

void MediaClientRecorder::StopMediaShare()
{
    Record("StopMediaShare", {});
}

void MediaClientRecorder::SeekMediaShare(int seconds)
{
    Record("SeekMediaShare", {seconds});
}

void MediaClientRecorder::PollMediaShare()
{
    Record("PollMediaShare", {});
}

bool MediaClientRecorder::StartLocalRecording(int fluency, int clarity, const std::string& folder,
                                              const std::string& name)
{
    Record("StartLocalRecording", {fluency, clarity, folder, name});
    // As with media sharing, a refused start still appears in the log.
    return m_bLocalRecordingStarts;
}

void MediaClientRecorder::StopLocalRecording()
{
    Record("StopLocalRecording", {});
}
