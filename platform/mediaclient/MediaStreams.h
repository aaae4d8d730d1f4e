#pragma once
// The streams of the media client over its one RTMP connection: publishing
// the own cameras, playing other participants' cameras into windows, the
// local preview, and the stream statuses the program relies on.
//
// Calls come from any thread; OnMessage from the client's receiving thread.
// Statuses and window messages go out in order through `deliver` (a queue
// thread of the client), so a call made inside a sink callback never waits
// for itself. Nothing reaches a window once StopVideo, StopLocalPreview,
// DetachWindow or StopAll has returned for it.

#include "AudioPlayout.h"
#include "CameraCapture.h"
#include "EchoReference.h"
#include "FlvVideoEncoder.h"
#include "MicrophoneCapture.h"
#include "RecordingSound.h"
#include "VideoAdjustment.h"
#include "RtmpCommand.h"
#include "RtmpMessage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AMFVariant;
class CaptionOverlay;
class CMediaDevices;
class IMediaWindow;
class IRtmpClientSink;
class VideoPlayer;

class MediaStreams
{
public:
    struct Link {
        // Sends a command on a message stream; with `transaction` it gets a
        // fresh transaction id first. Returns the id used (0 when not sent).
        std::function<double(RtmpCommand& command, uint32_t streamId, bool transaction)> sendCommand;
        std::function<bool(const RtmpMessage& message)> sendMessage;
        // Runs the event on the client's event thread, in order.
        std::function<void(std::function<void(IRtmpClientSink&)>)> deliver;
        std::function<CMediaDevices*()> devices;
    };

    explicit MediaStreams(Link link);
    ~MediaStreams(); // StopAll(), previews included
    MediaStreams(const MediaStreams&) = delete;
    MediaStreams& operator=(const MediaStreams&) = delete;

    void InitMedia(bool multiCamera, bool audioOn, bool videoOn, bool h264, IMediaWindow* mainWindow, int audioMode);
    void PublishVideo(const std::string& name, int index);
    // The screen (window 0) or one window's rectangle as the pictures of
    // the desktop stream (index 10000), which may then be published; false
    // when the display cannot be read. Stopping ends a running publish's pictures.
    bool StartScreenCapture(uint32_t window);
    void StopScreenCapture();
    void UnpublishVideo(const std::string& name, int index);
    void PublishAudio(const std::string& name);
    void UnpublishAudio(const std::string& name);
    void PlayVideo(int userId, const std::string& name, IMediaWindow* window, int index);
    void StopVideo(int userId, const std::string& name, int index);
    void PlayAudio(int userId, const std::string& name);
    void StopAudio(int userId, const std::string& name);
    void StartLocalPreview(IMediaWindow* window, int cameraIndex);
    void StopLocalPreview(int cameraIndex);
    void ResizeVideo(int userId, int width, int height, bool local, int index);
    void SetVideoOrientation(int userId, int index, int orientation);
    int GetSendBitrate();
    int GetReceiveBitrate(int userId, int index);
    void DetachWindow(IMediaWindow* window);
    // The own picture's filters (0-10) and colour map; see VideoAdjustment.
    void EnableVideoFilter(int index, bool on) { m_adjustment.EnableFilter(index, on); }
    void SetColorAdjust(const AMFVariant& colorAdjust);
    // The caption lines as the devices hold them now, drawn into the own picture.
    void SetCaptions(CMediaDevices& devices);
    // A shared media file's pictures on camera stream 0 instead of the
    // camera while set (now and for a capture made later); null ends that.
    void SetMediaPictures(CameraCapture::PictureReader reader);
    // A shared media file's sound mixed into the own audio while set (now
    // and for a microphone put on air later); null ends that.
    void SetMediaSound(MicrophoneCapture::SoundReader reader);
    // The played and own sound, for a local recording to take.
    std::shared_ptr<RecordingSound> SoundForRecording() { return m_recordingSound; }
    // Several-camera mode: stream index i captures the camera named names[i].
    void SetCameraList(std::vector<std::string> names);

    // The connection is up (streams may be created) or gone (every stream
    // and play ends without statuses; previews go on).
    void OnConnected();
    void OnDisconnected();
    // Ends every stream and preview and forgets the windows.
    void StopAll();
    // Frames the own microphone has captured while on air, and frames the speaker played.
    uint64_t MicrophoneFrames();
    uint64_t SpeakerFrames();
    // A message of the connection: true when it belonged to a stream.
    bool OnMessage(const RtmpMessage& message);

    // Orientation as the program passes it: degrees (multiples of 90) or quarter turns (1-3).
    static int QuarterTurnsOf(int orientation);

private:
    enum class Kind { PublishVideo, PublishAudio, PlayVideo, PlayAudio };
    struct Stream {
        Kind kind = Kind::PlayVideo;
        std::string name;
        int userId = 0;
        int index = 0;
        double transaction = 0;
        uint32_t id = 0; // the server's stream id, 0 until createStream answered
        bool started = false;
        std::unique_ptr<VideoPlayer> player;
    };
    using Key = std::pair<int, int>; // (user id, index); publishes use user id -1, audio index -1

    void Create(Key key, Stream stream);
    // Takes the stream out of the table and tells the server; the caller
    // finishes the player outside the lock.
    std::unique_ptr<VideoPlayer> Remove(const Key& key);
    void Status(const std::string& code, int userId, int index);
    void PostRefresh(int userId, int index);
    CameraCapture* Capture(int cameraIndex); // m_mutex held
    void StopIdleCaptures();                 // m_mutex held
    void StartMicrophone(uint32_t streamId); // m_mutex held
    void OnStatus(Stream& stream, const Key& key, const AMFVariant& info);
    bool IsUp();

    Link m_link;

    VideoAdjustment m_adjustment; // before the captures that read them
    std::unique_ptr<CaptionOverlay> m_captions; // Qt inside: kept out of this header

    std::mutex m_mutex;
    std::map<Key, Stream> m_streams;
    std::map<int, std::unique_ptr<CameraCapture>> m_captures; // by camera index
    std::map<Key, std::pair<int, int>> m_sizes;                // ResizeVideo before the play
    std::map<Key, int> m_turns;
    bool m_connected = false;
    bool m_h264 = false;
    bool m_videoOn = true;
    bool m_screenOn = false;
    uint32_t m_screenWindow = 0;
    bool m_aac = false;
    CameraCapture::PictureReader m_mediaPictures; // the shared file's, while shared
    MicrophoneCapture::SoundReader m_mediaSound;   // likewise
    std::shared_ptr<RecordingSound> m_recordingSound = std::make_shared<RecordingSound>();
    std::shared_ptr<EchoReference> m_echo = std::make_shared<EchoReference>();
    std::unique_ptr<MicrophoneCapture> m_microphone; // while the own audio is on air
    std::unique_ptr<AudioPlayout> m_playout;         // while any audio plays

    // Asked by the capture threads, so apart from m_mutex (held while they are joined).
    std::mutex m_cameraMutex;
    bool m_multiCamera = false;
    std::vector<std::string> m_cameraNames;
    CameraCapture::Camera CameraFor(int streamIndex);

    std::mutex m_mainWindowMutex;
    IMediaWindow* m_mainWindow = nullptr;
};
