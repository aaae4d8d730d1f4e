#pragma once
// The media client behind GetRtmpClient: one thread of its own that connects
// (through a proxy when told), runs the RTMP connection and calls the sink;
// calls from any thread go straight onto the connection.

#include "EventQueue.h"
#include "LocalRecorder.h"
#include "MediaFileSource.h"
#include "MediaShares.h"
#include "MediaStreams.h"
#include "ProxyDialer.h"
#include "RtmpClient.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class RtmpClientConnection;

class RtmpMediaClient final : public CRtmpClient {
public:
    RtmpMediaClient();
    ~RtmpMediaClient();
    RtmpMediaClient(const RtmpMediaClient&) = delete;
    RtmpMediaClient& operator=(const RtmpMediaClient&) = delete;

    bool Initialize() override;
    bool IsProxyEnabled() override;
    bool GetDefaultProxy(std::string* host, std::string* port) override;
    void SetEventSink(IRtmpClientSink* sink) override;
    void SetProxy(int kind, const std::string& host, int port, const std::string& user,
                  const std::string& password) override;
    bool Connect(const AMFVariant& connectObject, const ConnectInfo& info) override;
    bool Call(const std::string& name, const AMFVariant& parameters) override;
    void Close(int reason) override;
    void Disconnect() override;
    void SetConnectTimeout(int milliseconds) override;

    CMediaDevices* GetMediaDevices() override;
    CRtmpVideoDevice* GetVideoDevice() override;
    CRtmpAudioDevice* GetAudioDevice() override;
    void ApplyVideoSettings(int sizeIndex, int fps, int kbps, const std::string& cameraName,
                            int cameraIndex) override;
    void ApplyAudioDevices(const std::string& inputName, const std::string& outputName) override;
    void SetAudioProcessing(bool agc, bool aec) override;
    bool OpenCameraControl(int protocol, int portNumber) override;
    void CloseCameraControl() override;
    void GetCameraControl(unsigned* protocol, unsigned* portIndex) override;
    void SetTransportTcp(bool tcp) override;
    void ShowTopCaption(int align, bool italic, bool bold, bool strike, bool underline, int fontSize,
                        uint32_t fontColor, const std::string& fontFace, const std::string& text, bool transparent,
                        uint32_t backColor, int height, int position) override;
    void ShowBottomCaption(bool italic, bool bold, bool strike, bool underline, int fontSize, uint32_t fontColor,
                           const std::string& fontFace, const std::string& text, int scrollMode, int speed,
                           bool transparent, uint32_t backColor, int height, int position) override;
    void HideTopCaption() override;
    void HideBottomCaption() override;

    void InitMedia(bool multiCamera, bool audioOn, bool videoOn, bool h264, IMediaWindow* mainWindow, int audioMode,
                   int reserved) override;
    void PublishVideo(const std::string& streamName, int index, int reserved) override;
    void UnpublishVideo(const std::string& streamName, int index, int reserved) override;
    void PublishAudio(const std::string& streamName, int reserved) override;
    void UnpublishAudio(const std::string& streamName, int reserved) override;
    void PlayVideo(int userId, const std::string& streamName, IMediaWindow* window, int index, int reserved,
                   bool oriented) override;
    void StopVideo(int userId, const std::string& streamName, int index) override;
    void PlayAudio(int userId, const std::string& streamName, const std::string& extra, bool telephone) override;
    void StopAudio(int userId, const std::string& streamName) override;
    void StartLocalPreview(IMediaWindow* window, int cameraIndex, int reserved) override;
    void StopLocalPreview(int userId, int cameraIndex) override;
    void ResizeVideo(int userId, int width, int height, bool local, int index) override;
    void SetVideoOrientation(int userId, int index, int orientation) override;
    int GetSendBitrate() override;
    int GetReceiveBitrate(int userId, int index) override;
    void DetachWindow(IMediaWindow* window) override;
    void MoveCamera(int code) override;
    void SetCameraList(const AMFVariant& cameras, int reserved) override;
    void EnableVideoFilter(int index, int reserved) override;
    void DisableVideoFilter(int index, int reserved) override;
    void SetColorAdjust(int reserved, const AMFVariant& colorAdjust) override;

    void StartAppShareHost(uint32_t window, int meetingId, uint32_t userId, const std::string& server,
                           int port) override;
    void StopAppShareHost() override;
    void SetShareFrameRate(int fps) override;
    void SetShareColorMode(bool eightBits) override;
    AMFVariant GetShareableWindows() override;
    void JoinAppShare(int shareId, uint32_t hostId, uint32_t localUserId, const std::string& server, uint16_t port,
                      IMediaWindow* window, int reserved) override;
    void LeaveAppShare() override;
    void FitAppShareView(IMediaWindow* window) override;
    void EnableRemoteControl(bool locked) override;
    void SendAppSharePointer(int x, int y, int buttonMask) override;
    void SendAppShareKey(uint32_t keysym, bool down) override;
    void StartScreenCapture(int mode, uint32_t window, int reserved) override;
    void StopScreenCapture() override;
    bool StartMediaShare(const std::string& path) override;
    void PauseMediaShare() override;
    void ResumeMediaShare() override;
    void StopMediaShare() override;
    void SeekMediaShare(int seconds) override;
    void PollMediaShare() override;
    bool StartLocalRecording(int fluency, int clarity, const std::string& folder, const std::string& name) override;
    void StopLocalRecording() override;
    // Why the last local recording did not start ("" once one did).
    std::string LocalRecordingRefusal() { return m_localRecorder.Refusal(); }
    // The watched share's picture size (0 while nothing is shown), for tests.
    int AppShareViewWidth() const;

private:
    enum class JobKind { Connect, Close, Disconnect };
    struct Job {
        JobKind kind = JobKind::Close;
        AMFVariant connectObject;
        ConnectInfo info;
        ProxyEndpoint proxy;
    };

    MediaStreams::Link StreamLink();
    void EnsureThread();
    bool OnClientThread();
    // Queues the job and cuts short whatever the client's thread is waiting for.
    void Post(Job job);
    void Run();
    void RunSession(const Job& job);
    // True when the program asked for something else meanwhile (the session ends).
    bool Interrupted();
    void EndSession(bool reportLoss, const std::string& why, const std::string& serverAddress);

    void DeliverStatus(AMFVariant status, const std::string& serverAddress);
    void DeliverFailure(const char* code, const std::string& why, const std::string& serverAddress);
    template <typename Event>
    void Deliver(Event&& event);

    // Guards the job queue, the thread, m_live and m_activeSocket.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
    std::thread::id m_threadId;
    int m_cancelFd = -1; // an eventfd: readable while a job waits
    int m_activeSocket = -1;
    bool m_live = false; // connected and answered: calls may go out
    // The client's thread only: Close has been answered since the last Connect.
    bool m_closeReported = false;

    // Held by a call while it sends, and by the client's thread while it
    // replaces or drops the connection.
    std::mutex m_sendMutex;
    std::unique_ptr<RtmpClientConnection> m_connection;

    std::mutex m_proxyMutex;
    ProxyEndpoint m_nextProxy;
    std::atomic<int> m_timeoutMs{10000};

    // Held while an event is delivered, so that unregistering waits for it.
    std::mutex m_deliveryMutex;
    std::atomic<IRtmpClientSink*> m_sink{nullptr};

    // Enumerating cameras and ALSA devices is slow, so only on first use.
    std::once_flag m_devicesOnce;
    std::unique_ptr<CMediaDevices> m_devices;

    // Streams, then the queue their events go through: the queue ends first,
    // running what it still holds while the streams exist.
    std::unique_ptr<MediaStreams> m_streams;
    // Shares, stopped before the streams: their events go through the same queue.
    std::unique_ptr<MediaShares> m_shares;
    EventQueue m_events;

    // The shared media file; its pictures are read by the camera's capture.
    std::mutex m_mediaFileMutex;
    std::shared_ptr<MediaFileSource> m_mediaFile;
    LocalRecorder m_localRecorder;
};
