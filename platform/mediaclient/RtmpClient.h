#pragma once
// The media client as the meeting program sees it. The program loads
// libProxy.so by name (dlopen), looks up "GetRtmpClient" and calls only
// through the object it returns, so every operation here is virtual.
//
// Threads: the client runs one thread of its own. Connecting, receiving and
// every sink event happen on it, in this order per connection: one connection
// status after Connect, then the invokes as the server sent them, and one
// closed-connection event (OnSessionClosed) after Close. Any thread may call
// the client, including a sink callback on the client's thread.

#include <cstdint>
#include <string>

#include "AMFVariant.h"

// The device objects live in libProxy.so (platform/devices); the program
// reaches them only through these pointers and their virtual operations.
class CMediaDevices;
class CRtmpVideoDevice;
class CRtmpAudioDevice;

// A window the client draws video into and posts window messages to
// (platform/ui's IMediaWindow.h; MediaWindowBridge implements it).
class IMediaWindow;

// Posted to InitMedia's window after StopVideo, and when the publisher of a
// played stream stops: wParam the user id, lParam the camera index.
constexpr uint32_t WM_VIDEO_WND_REFRESH = 0x2340;

// The stream index of the captured desktop.
constexpr int kDesktopStreamIndex = 10000;

// Proxy kinds of SetProxy.
enum RtmpProxyKind : int {
    RTMP_PROXY_NONE = 0,
    RTMP_PROXY_SOCKS5 = 4,
    RTMP_PROXY_HTTP = 5, // HTTP CONNECT tunnel
};

// The map the program builds to join a meeting: "serverip", "serverTcpPort"
// (text), "meetingName", "meetingID", "meetingParam", "IsEnterPrise",
// "IsMasterServer", "slaveInfo", "serverUdpPort", "masterServerTcpPort". The
// client dials "serverip":"serverTcpPort" (port 1935 when it gives none) and
// hands the whole map to the server as the first argument of RTMP "connect".
using ConnectInfo = AMFVariant;

// Events of the media client, in the order of their slots. All are called on
// the client's thread.
class IRtmpClientSink {
public:
    // The outcome of Connect, or the loss of a live connection. `status` is an
    // invoke map {"invoke": {"functionName", "parameters": [command object,
    // info]}} whose info holds "code" ("NetConnection.Connect.Success",
    // ".Rejected", ".Failed", ".Closed"), "level", "description" and, from the
    // server, "application". `serverAddress` is the address that answered.
    // Valid only during the call.
    virtual void OnConnectStatus(AMFVariant* status, const std::string& serverAddress) = 0;
    // A server invoke {"invoke": {"functionName", "parameters": [null, ...]}};
    // valid only during the call.
    virtual void OnInvoke(AMFVariant* invoke) = 0;
    virtual void OnStartHostStatus(const std::string& status) = 0;
    virtual void OnAudioLevel(int level) = 0;
    virtual void OnReservedValue(uint32_t value) = 0;
    virtual void OnStreamStatus(uint32_t reserved, const std::string& code, int userId, int streamIndex) = 0;
    virtual void OnMediaDuration(int64_t length) = 0;
    virtual void OnMediaPosition(int64_t position) = 0;
    virtual void OnShareHostConnected(bool connected) = 0;
    virtual void OnServerValue(int value) = 0;
    virtual void OnReservedTriple(uint32_t a, uint32_t b, uint32_t c) = 0;
    virtual void OnReservedPair(uint32_t a, uint32_t b) = 0;
    virtual void OnInitAck() = 0;
    // The program called Close: once per meeting (a second Close before the
    // next Connect adds nothing).
    virtual void OnSessionClosed() = 0;
    virtual void OnReservedEventA() = 0;
    virtual void OnReservedEventB() = 0;
    virtual void OnReservedQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) = 0;
    virtual void OnReservedTripleB(uint32_t a, uint32_t b, uint32_t c) = 0;

protected:
    ~IRtmpClientSink() = default;
};

// The one process-wide media client. The program never creates, copies or
// frees it.
class CRtmpClient {
public:
    // Starts the client's thread. Once at start-up; later calls do nothing.
    virtual bool Initialize() = 0;
    // True when the desktop names a proxy (http_proxy, https_proxy, all_proxy).
    virtual bool IsProxyEnabled() = 0;
    // Fills host and port with the desktop's proxy; false (both left alone)
    // when it names none.
    virtual bool GetDefaultProxy(std::string* host, std::string* port) = 0;
    // Later events go to `sink`; null stops them. From any thread but the
    // client's own, it returns after an event being delivered has finished.
    virtual void SetEventSink(IRtmpClientSink* sink) = 0;
    // The proxy for the next Connect only (kind 5 HTTP CONNECT, 4 SOCKS5, any
    // other kind none); an empty user means no authentication.
    virtual void SetProxy(int kind, const std::string& host, int port, const std::string& user,
                          const std::string& password) = 0;
    // Connects in the background; the outcome arrives as OnConnectStatus.
    // `connectObject` adds to or overrides the RTMP connect command object
    // (app, tcUrl, ...), which the client otherwise fills itself; it may be
    // null. A live connection is dropped first, without events.
    virtual bool Connect(const AMFVariant& connectObject, const ConnectInfo& info) = 0;
    // A server call by name with [null, argument, ...]; fire and forget.
    // False when there is no live connection (the call is dropped).
    virtual bool Call(const std::string& name, const AMFVariant& parameters) = 0;
    // Leaves the meeting; OnSessionClosed follows, also when nothing was
    // connected, but only once until the next Connect.
    virtual void Close(int reason) = 0;
    // Drops the connection without any event (the caller ends the meeting itself).
    virtual void Disconnect() = 0;

    // Time allowed for reaching the server, the proxy exchange, the RTMP
    // handshake and the answer to "connect" (10 s unless set).
    virtual void SetConnectTimeout(int milliseconds) = 0;

    // The capture devices the client owns: enumerated on first use, never
    // freed by the caller. The defaults here serve stand-ins that have no
    // devices; libProxy.so overrides every one of them.
    virtual CMediaDevices* GetMediaDevices() { return nullptr; }
    virtual CRtmpVideoDevice* GetVideoDevice() { return nullptr; }
    virtual CRtmpAudioDevice* GetAudioDevice() { return nullptr; }
    // Camera (an unknown or empty name keeps the current one), then its size
    // index, frame rate and bitrate (kbit/s, 0 no limit).
    virtual void ApplyVideoSettings(int /*sizeIndex*/, int /*fps*/, int /*kbps*/, const std::string& /*cameraName*/,
                                    int /*cameraIndex*/) {}
    // Unknown or empty names keep the current device.
    virtual void ApplyAudioDevices(const std::string& /*inputName*/, const std::string& /*outputName*/) {}
    virtual void SetAudioProcessing(bool /*agc*/, bool /*aec*/) {}
    // Camera steering: protocol 1..7 on serial port number 1..8; false (and
    // nothing open) outside those ranges.
    virtual bool OpenCameraControl(int /*protocol*/, int /*portNumber*/) { return false; }
    virtual void CloseCameraControl() {}
    // The open protocol (0 none) and port index (port number - 1, 0 when none).
    virtual void GetCameraControl(unsigned* protocol, unsigned* portIndex) {
        if (protocol != nullptr) *protocol = 0;
        if (portIndex != nullptr) *portIndex = 0;
    }
    virtual void SetTransportTcp(bool /*tcp*/) {}
    // Caption lines over the video; a shown line is replaced when sent again.
    virtual void ShowTopCaption(int /*align*/, bool /*italic*/, bool /*bold*/, bool /*strike*/, bool /*underline*/,
                                int /*fontSize*/, uint32_t /*fontColor*/, const std::string& /*fontFace*/,
                                const std::string& /*text*/, bool /*transparent*/, uint32_t /*backColor*/,
                                int /*height*/, int /*position*/) {}
    virtual void ShowBottomCaption(bool /*italic*/, bool /*bold*/, bool /*strike*/, bool /*underline*/,
                                   int /*fontSize*/, uint32_t /*fontColor*/, const std::string& /*fontFace*/,
                                   const std::string& /*text*/, int /*scrollMode*/, int /*speed*/,
                                   bool /*transparent*/, uint32_t /*backColor*/, int /*height*/, int /*position*/) {}
    virtual void HideTopCaption() {}
    virtual void HideBottomCaption() {}

    // Streams. The defaults here serve stand-ins that have no media; they do
    // nothing and report nothing. libProxy.so overrides every one of them.
    //
    // Stream statuses arrive as OnStreamStatus (reserved, code, user id,
    // index), in the order of the calls of one stream: publish statuses with
    // user id 0, play statuses with the played user's id.

    // Prepares capture once the server has enabled presence: several-camera
    // mode, microphone and camera used, H.264 (codec type 1, else FLV1),
    // the window that gets WM_VIDEO_WND_REFRESH, audio mode (1 AAC, else
    // Speex) and a constant 1. OnInitAck follows.
    virtual void InitMedia(bool /*multiCamera*/, bool /*audioOn*/, bool /*videoOn*/, bool /*h264*/,
                           IMediaWindow* /*mainWindow*/, int /*audioMode*/, int /*reserved*/) {}
    // Publishes camera `index` as "liveV<own id>-<index>" (index 10000 the
    // desktop): "NetConnection.PublishVideo.Success" or ".Failed".
    virtual void PublishVideo(const std::string& /*streamName*/, int /*index*/, int /*reserved*/ = 0) {}
    // "NetConnection.UnPublishVideo.Success".
    virtual void UnpublishVideo(const std::string& /*streamName*/, int /*index*/, int /*reserved*/ = 0) {}
    // The own microphone on air as "liveA<own id>", or off.
    virtual void PublishAudio(const std::string& /*streamName*/, int /*reserved*/) {}
    virtual void UnpublishAudio(const std::string& /*streamName*/, int /*reserved*/) {}
    // Plays a user's camera into `window` ("NetConnection.PlayVideo.Success"
    // once the stream starts, ".Failed" when refused); `oriented` when the
    // owner's kind carries an orientation (1 or 2).
    virtual void PlayVideo(int /*userId*/, const std::string& /*streamName*/, IMediaWindow* /*window*/,
                           int /*index*/, int /*reserved*/, bool /*oriented*/) {}
    // "NetConnection.UnPlayVideo.Success"; nothing reaches the window once it returns.
    virtual void StopVideo(int /*userId*/, const std::string& /*streamName*/, int /*index*/) {}
    // Remote audio heard ("liveA<user id>"); `extra` is not used.
    virtual void PlayAudio(int /*userId*/, const std::string& /*streamName*/, const std::string& /*extra*/,
                           bool /*telephone*/) {}
    virtual void StopAudio(int /*userId*/, const std::string& /*streamName*/) {}
    // The own camera shown without publishing; nothing reaches the window
    // once StopLocalPreview returns.
    virtual void StartLocalPreview(IMediaWindow* /*window*/, int /*cameraIndex*/, int /*reserved*/) {}
    virtual void StopLocalPreview(int /*userId*/, int /*cameraIndex*/) {}
    // The window of a played stream (or of the own camera when `local`) now
    // has this client size; the picture is scaled to it, keeping the aspect.
    virtual void ResizeVideo(int /*userId*/, int /*width*/, int /*height*/, bool /*local*/, int /*index*/) {}
    // Rotation of a played user's picture: degrees (multiples of 90) or
    // quarter turns (1-3).
    virtual void SetVideoOrientation(int /*userId*/, int /*index*/, int /*orientation*/) {}
    // kbit/s of the own video, and received for a user's video, over 3 s.
    virtual int GetSendBitrate() { return 0; }
    virtual int GetReceiveBitrate(int /*userId*/, int /*index*/) { return 0; }
    // Steers the local camera: 1 up, 2 down, 3 left, 4 right, 5 far (zoom
    // out), 6 near (zoom in), 9 stop; other codes stop too.
    virtual void MoveCamera(int /*code*/) {}
    // Several-camera mode: the camera maps ("DeviceName") in index order.
    virtual void SetCameraList(const AMFVariant& /*cameras*/, int /*reserved*/) {}
    // The video-adjustment filters 0-10 on the own picture; others ignored.
    virtual void EnableVideoFilter(int /*index*/, int /*reserved*/) {}
    virtual void DisableVideoFilter(int /*index*/, int /*reserved*/) {}
    // The colour map {"fHue", "fSat", "fBright", "fCont", "nInput_Low",
    // "nInput_high", "fGamma"} on the own picture; values clamped.
    virtual void SetColorAdjust(int /*reserved*/, const AMFVariant& /*colorAdjust*/) {}
    // A window about to be destroyed: returns once no delivery to it runs,
    // and nothing reaches it afterwards; the plays that drew into it stop.
    virtual void DetachWindow(IMediaWindow* /*window*/) {}

    // Application sharing, through meetingd's sharing relay ("VNCServerIP",
    // "VNCPort" of the configuration): each link opens with a ticket the
    // client asks over this connection. Defaults do nothing, for stand-ins.
    //
    // Hosts `window` (0 the desktop) through libMorrel.so as participant
    // `userId`: OnStartHostStatus "NetConnection.StartHost.Success" or
    // ".Fail"; a share that ends by itself or loses its link is stopped and
    // reported as "NetConnection.StartHost..Exception".
    virtual void StartAppShareHost(uint32_t /*window*/, int /*meetingId*/, uint32_t /*userId*/,
                                   const std::string& /*server*/, int /*port*/) {}
    virtual void StopAppShareHost() {}
    // Capture period of the own share (frames per second, above 0).
    virtual void SetShareFrameRate(int /*fps*/) {}
    // true: 8-bit colour at low rates; false: 16 bits always.
    virtual void SetShareColorMode(bool /*eightBits*/) {}
    // Viewable top-level windows with a title, not the program's own, top
    // first: an array of {"hWnd", "Name"}.
    virtual AMFVariant GetShareableWindows() { return AMFVariant::MakeArray(); }
    // Views the share of `hostId` in `window` until LeaveAppShare; the
    // picture arrives at the share's size and the window scales it.
    virtual void JoinAppShare(int /*shareId*/, uint32_t /*hostId*/, uint32_t /*localUserId*/,
                              const std::string& /*server*/, uint16_t /*port*/, IMediaWindow* /*window*/,
                              int /*reserved*/) {}
    virtual void LeaveAppShare() {}
    // The view changed its size: the last picture comes again.
    virtual void FitAppShareView(IMediaWindow* /*window*/) {}
    // The relayed "ClientFunc_RemoteControl" payload as it came: false gives
    // this viewer control of the watched share, true takes it back.
    virtual void EnableRemoteControl(bool /*locked*/) {}
    // The view's pointer (share coordinates, clamped; X button mask) and keys
    // (X keysyms), sent to the host only while control is given.
    virtual void SendAppSharePointer(int /*x*/, int /*y*/, int /*buttonMask*/) {}
    virtual void SendAppShareKey(uint32_t /*keysym*/, bool /*down*/) {}
    // The desktop (window 0), a window or the region frame's window as the
    // pictures of the desktop stream; OnShareHostConnected(true) once they
    // can be read, false when the display cannot. The program then publishes
    // "liveV<own id>-10000" (PublishVideo with index 10000). `mode` is 3.
    virtual void StartScreenCapture(int /*mode*/, uint32_t /*window*/, int /*reserved*/) {}
    // Ends the pictures; the program unpublishes the stream itself.
    virtual void StopScreenCapture() {}

    // A media file shared in the meeting: while shared its pictures replace
    // the camera on "liveV<own id>-0" and its sound joins "liveA<own id>".
    // The length (OnMediaDuration) after a start that could open the file, the
    // position (OnMediaPosition, seconds) on every poll; unreadable: length 0.
    // True when the file opened with pictures or sound to share; false leaves
    // the camera and the sound as they were.
    virtual bool StartMediaShare(const std::string& /*path*/) { return false; }
    virtual void PauseMediaShare() {}
    virtual void ResumeMediaShare() {}
    virtual void StopMediaShare() {}
    virtual void SeekMediaShare(int /*seconds*/) {}
    virtual void PollMediaShare() {}

    // Records the primary monitor and the meeting's sound into folder/name
    // (the folder exists) at `fluency` frames a second and quality code
    // `clarity` until StopLocalRecording, which finishes the file. False when it cannot start.
    virtual bool StartLocalRecording(int /*fluency*/, int /*clarity*/, const std::string& /*folder*/,
                                     const std::string& /*name*/) { return false; }
    virtual void StopLocalRecording() {}

protected:
    ~CRtmpClient() = default;
};

extern "C" {
// The export the program binds: the one client, never null.
CRtmpClient* GetRtmpClient();
using GetRtmpClientFunction = CRtmpClient* (*)();
}
