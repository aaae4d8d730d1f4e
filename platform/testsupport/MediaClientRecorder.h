#pragma once
// A media client for tests of the meeting core: it records every operation
// the program calls, in order, and delivers sink events from a thread of its
// own, as libProxy.so does. Nothing goes on the network; a test plays the
// server by posting connection statuses and invokes.

#include "RtmpClient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One call of the program: the operation's name ("Connect", "Call",
// "SetProxy", ...) and its arguments as an array in their order.
struct MediaCall
{
    std::string operation;
    AMFVariant arguments;
    std::thread::id thread;

    // For "Call": the server function's name and its parameter array.
    std::string FunctionName() const { return arguments[0u].AsString(); }
    const AMFVariant& Parameters() const { return arguments[1u]; }
};

class MediaClientRecorder : public CRtmpClient
{
public:
    MediaClientRecorder();
    ~MediaClientRecorder();
    MediaClientRecorder(const MediaClientRecorder&) = delete;
    MediaClientRecorder& operator=(const MediaClientRecorder&) = delete;

    // --- what the test sees ---

    std::vector<MediaCall> Calls() const;
    // The operations' names in order; a server call shows as "Call <name>".
    std::vector<std::string> Operations() const;
    // The server calls of that function name, in order.
    std::vector<MediaCall> ServerCalls(const std::string& functionName) const;
    // Waits until `count` operations of that name (or server calls, written
    // "Call <name>") are recorded.
    bool WaitForOperation(const std::string& operation, size_t count = 1,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void ClearCalls();

    // --- playing the server: events from the client's thread, in order ---

    // OnConnectStatus with {"invoke": {"functionName": "onStatus",
    // "parameters": [null, {"code", "level", "application"}]}}.
    void PostConnectStatus(const std::string& code, const AMFVariant& application = AMFVariant(),
                           const std::string& serverAddress = "127.0.0.1");
    // OnInvoke with {"invoke": {"functionName", "parameters"}}.
    void PostInvoke(const std::string& functionName, const AMFVariant& parameters);
    // Any other slot.
    void PostEvent(std::function<void(IRtmpClientSink&)> event);
    // True once every event posted so far has been delivered (or dropped
    // because no sink was set).
    bool WaitUntilDelivered(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool IsClientThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    IRtmpClientSink* Sink() const;

    // What IsProxyEnabled and GetDefaultProxy answer.
    void SetDesktopProxy(bool enabled, const std::string& host = std::string(), const std::string& port = std::string());
    // What Call answers (a live connection or not).
    void SetCallResult(bool result) { m_callResult = result; }

    // --- CRtmpClient ---
    bool Initialize() override;
    bool IsProxyEnabled() override;
    bool GetDefaultProxy(std::string* host, std::string* port) override;
    void SetEventSink(IRtmpClientSink* sink) override;
    void SetProxy(int kind, const std::string& host, int port, const std::string& user,
                  const std::string& password) override;
    bool Connect(const AMFVariant& connectObject, const ConnectInfo& info) override;
    bool Call(const std::string& name, const AMFVariant& parameters) override;
    // Posts OnSessionClosed once until the next Connect, as the real client.
    void Close(int reason) override;
    void Disconnect() override;
    void SetConnectTimeout(int milliseconds) override;
    void ApplyVideoSettings(int sizeIndex, int fps, int kbps, const std::string& cameraName,
                            int cameraIndex) override;
    void ApplyAudioDevices(const std::string& inputName, const std::string& outputName) override;
    void SetAudioProcessing(bool agc, bool aec) override;
    bool OpenCameraControl(int protocol, int portNumber) override;
    void CloseCameraControl() override;
    void SetTransportTcp(bool tcp) override;
    void HideTopCaption() override;
    void HideBottomCaption() override;
    // Streams: recorded with their arguments (a window as whether one was given).
    void InitMedia(bool multiCamera, bool audioOn, bool videoOn, bool h264, IMediaWindow* mainWindow, int audioMode,
                   int reserved) override;
    void PublishVideo(const std::string& streamName, int index, int reserved = 0) override;
    void UnpublishVideo(const std::string& streamName, int index, int reserved = 0) override;
    void PublishAudio(const std::string& streamName, int reserved) override;
    void UnpublishAudio(const std::string& streamName, int reserved) override;
    void PlayVideo(int userId, const std::string& streamName, IMediaWindow* window, int index, int reserved,
                   bool oriented) override;
    void StopVideo(int userId, const std::string& streamName, int index) override;
    void PlayAudio(int userId, const std::string& streamName, const std::string& extra, bool telephone) override;
    void StopAudio(int userId, const std::string& streamName) override;
    void StartLocalPreview(IMediaWindow* window, int cameraIndex, int reserved) override;
    void StopLocalPreview(int userId, int cameraIndex) override;
    void SetVideoOrientation(int userId, int index, int orientation) override;
    // Camera steering and remote control of the local share.
    void MoveCamera(int code) override;
    void EnableRemoteControl(bool allowed) override;
    // Sharing: recorded with their arguments (a window as whether one was given).
    void StartAppShareHost(uint32_t window, int meetingId, uint32_t userId, const std::string& server,
                           int port) override;
    void StopAppShareHost() override;
    void SetShareFrameRate(int fps) override;
    void SetShareColorMode(bool eightBits) override;
    void JoinAppShare(int shareId, uint32_t hostId, uint32_t localUserId, const std::string& server, uint16_t port,
                      IMediaWindow* window, int reserved) override;
    void LeaveAppShare() override;
    void FitAppShareView(IMediaWindow* window) override;
    void StartScreenCapture(int mode, uint32_t window, int reserved) override;
    void StopScreenCapture() override;
    // Recorded; answers m_bMediaShareOpens.
    bool StartMediaShare(const std::string& path) override;
    void PauseMediaShare() override;
    void ResumeMediaShare() override;
    void StopMediaShare() override;
    void SeekMediaShare(int seconds) override;
    void PollMediaShare() override;
    // Recorded; answers m_bLocalRecordingStarts.
    bool StartLocalRecording(int fluency, int clarity, const std::string& folder, const std::string& name) override;
    void StopLocalRecording() override;
    bool m_bLocalRecordingStarts = true;
    bool m_bMediaShareOpens = true;

private:
    void Record(std::string operation, std::initializer_list<AMFVariant> arguments);
    void Run();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<MediaCall> m_calls;
    std::deque<std::function<void(IRtmpClientSink&)>> m_events;
    size_t m_delivering = 0;
    bool m_stop = false;
    bool m_closedSent = false;
    bool m_proxyEnabled = false;
    std::string m_proxyHost;
    std::string m_proxyPort;
    std::atomic<bool> m_callResult{true};

    // Held while an event is delivered, so that SetEventSink from another
    // thread returns only after it has finished.
    mutable std::mutex m_sinkMutex;
    IRtmpClientSink* m_sink = nullptr;
    std::thread m_thread;
};
