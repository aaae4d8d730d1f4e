/*
 * Manages the own and the received audio and video streams of one RTMP connection, and the devices
 * behind them. A request creates an entry in m_streams and sends createStream; the answer in
 * OnMessage supplies the stream id and triggers publish or play, and OnStatus then starts the
 * capture or microphone or reports that a play has begun. m_mutex guards the streams, captures,
 * microphone and playout, while the camera list and the main window have mutexes of their own.
 * Players, the microphone and the playout are moved out under m_mutex and stopped or destroyed
 * after it is released.
 */
#include "MediaStreams.h"

#include "ScreenPicture.h"

#include "AMFVariant.h"
#include "CMediaDevices.h"
#include "CaptionOverlay.h"
#include "CRtmpVideoDevice.h"
#include "IMediaWindow.h"
#include "RtmpClient.h"
#include "VideoPlayer.h"

#include <vector>

namespace {

constexpr int kPublisher = -1;   // user id of the own streams' keys
// Audio shares the key space with video, so {-1, -1} is the own microphone, {-1, 2} the own camera
// 2, {7, -1} the sound of user 7 and {7, 0} that user's first video.
constexpr int kAudioIndex = -1;  // index of audio streams' keys

bool IsError(const AMFVariant& info) { return info["level"].AsString() == "error"; }

} // namespace

MediaStreams::MediaStreams(Link link) : m_link(std::move(link)), m_captions(std::make_unique<CaptionOverlay>()) {}

MediaStreams::~MediaStreams() { StopAll(); }

// Accepts two units: -3 to 3 count quarter turns, anything else is degrees. The result is 0 to 3,
// and adding 4 before the second modulo keeps negatives in range: -1 gives 3, and so does -90
// through -90 / 90 = -1. Degrees between right angles are cut toward zero, so 100 gives 1 and 45
// gives 0.
int MediaStreams::QuarterTurnsOf(int orientation)
{
    if (orientation >= -3 && orientation <= 3) return ((orientation % 4) + 4) % 4;
    return (((orientation / 90) % 4) + 4) % 4;
}

bool MediaStreams::IsUp()
{
    return m_connected;
}

// The three mutexes are taken one after another, never nested. The codec choices are read when a
// stream starts, so a later call does not change a capture or microphone that is already running;
// audioMode 1 selects AAC and any other value Speex.
void MediaStreams::InitMedia(bool multiCamera, bool, bool videoOn, bool h264, IMediaWindow* mainWindow, int audioMode)
{
    {
        std::lock_guard lock(m_mutex);
        m_h264 = h264;
        m_videoOn = videoOn;
        m_aac = audioMode == 1;
    }
    {
        std::lock_guard lock(m_cameraMutex);
        m_multiCamera = multiCamera;
    }
    {
        std::lock_guard lock(m_mainWindowMutex);
        m_mainWindow = mainWindow;
    }
    m_link.deliver([](IRtmpClientSink& sink) { sink.OnInitAck(); });
}

// Own streams are reported with user id 0; kPublisher serves only as their map key and does not
// reach the sink.
void MediaStreams::Status(const std::string& code, int userId, int index)
{
    m_link.deliver([code, userId, index](IRtmpClientSink& sink) { sink.OnStreamStatus(0, code, userId, index); });
}

void MediaStreams::PostRefresh(int userId, int index)
{
    // The main window is read when the callback runs, not when it is queued, so a window that
    // DetachWindow has cleared by then gets no message.
    m_link.deliver([this, userId, index](IRtmpClientSink&) {
        std::lock_guard lock(m_mainWindowMutex);
        if (m_mainWindow != nullptr)
            m_mainWindow->PostWindowMessage(WM_VIDEO_WND_REFRESH, uintptr_t(uint32_t(userId)), intptr_t(index));
    });
}

// The command is sent and the entry stored under one hold of m_mutex. OnMessage takes the same
// mutex, so it cannot look for the transaction before the entry is in the map. Until the answer
// comes the entry has no stream id.
void MediaStreams::Create(Key key, Stream stream)
{
    // m_mutex held. createStream's answer carries the transaction id.
    RtmpCommand create;
    create.name = "createStream";
    stream.transaction = m_link.sendCommand(create, 0, true);
    m_streams[key] = std::move(stream);
}

// Takes the entry out of the map and hands its player, if any, to the caller, who stops it after
// releasing m_mutex. An unknown key gives null, as does a stream that has no player. deleteStream
// is sent only when the server has given an id and the connection is up.
std::unique_ptr<VideoPlayer> MediaStreams::Remove(const Key& key)
{
    // m_mutex held.
    auto it = m_streams.find(key);
    if (it == m_streams.end()) return nullptr;
    Stream stream = std::move(it->second);
    m_streams.erase(it);
    if (stream.id != 0 && m_connected) {
        RtmpCommand remove;
        remove.name = "deleteStream";
        remove.arguments.push_back(AMFVariant(double(stream.id)));
        m_link.sendCommand(remove, 0, false);
    }
    if (stream.player) stream.player->DetachWindow();
    return std::move(stream.player);
}

bool MediaStreams::StartScreenCapture(uint32_t window)
{
    if (!ScreenPicture::Available()) return false;
    std::lock_guard lock(m_mutex);
    m_screenOn = true;
    // Capture copies this value when it creates the desktop capture, so another window takes
    // effect only with a new capture object.
    m_screenWindow = window;
    m_captures.erase(kDesktopStreamIndex); // a new target from the next picture on
    return true;
}

// Ends the capture only: the desktop stream's entry in m_streams stays until UnpublishVideo
// removes it, and until then its key refuses another publish.
void MediaStreams::StopScreenCapture()
{
    std::unique_ptr<CameraCapture> capture;
    {
        std::lock_guard lock(m_mutex);
        m_screenOn = false;
        auto it = m_captures.find(kDesktopStreamIndex);
        if (it == m_captures.end()) return;
        capture = std::move(it->second);
        m_captures.erase(it);
    }
    capture.reset(); // joins the capture thread outside the lock
}

// Finds or creates the capture of an index; m_mutex must be held. Preview and publishing of one
// index share this object. m_captures keeps ownership, so the pointer is good only until the entry
// is erased, which StopIdleCaptures may do.
CameraCapture* MediaStreams::Capture(int cameraIndex)
{
    auto& capture = m_captures[cameraIndex];
    if (!capture && cameraIndex == kDesktopStreamIndex) {
        const uint32_t window = m_screenWindow;
        // The lambda holds the window by value and needs no lock. The ScreenPicture is made when
        // the lambda is called, and the shared pointer keeps it alive as long as the reader it
        // returns.
        capture = std::make_unique<CameraCapture>(*m_link.devices()->GetVideoDevice(), [window] {
            auto screen = std::make_shared<ScreenPicture>(window);
            return CameraCapture::PictureReader(
                [screen](std::vector<uint8_t>& rgb, int* width, int* height) { return screen->Read(rgb, width, height); });
        });
    }
    if (!capture) {
        CMediaDevices* devices = m_link.devices();
        // CameraFor takes m_cameraMutex instead of m_mutex for a reason: destroying a capture
        // joins its thread, and StopIdleCaptures does so with m_mutex held. A callback on that
        // thread waiting for m_mutex would deadlock. The adjustment and captions are passed as
        // pointers to shared objects, so both must outlive the captures.
        capture = std::make_unique<CameraCapture>(
            *devices->GetVideoDevice(), [this, cameraIndex] { return CameraFor(cameraIndex); }, &m_adjustment,
            m_captions.get());
        // Media pictures replace only camera 0; SetMediaPictures looks up the same index for a
        // capture that already exists.
        if (cameraIndex == 0 && m_mediaPictures) capture->SetOverride(m_mediaPictures);
    }
    return capture.get();
}

// Resolves a stream index to a device camera and size. Without multi-camera mode each index means
// the current camera. Otherwise the index picks a name: with the names "A" and "B", index 1 looks
// up "B" and index 2 gives an empty Camera. A camera whose own size value is negative uses the
// device's general video size.
CameraCapture::Camera MediaStreams::CameraFor(int streamIndex)
{
    CRtmpVideoDevice& device = *m_link.devices()->GetVideoDevice();
    std::lock_guard lock(m_cameraMutex);
    if (!m_multiCamera) return {device.GetCurrentCameraIndex(), device.GetVideoSize()};
    // A stream index without a camera in the list shows nothing.
    if (streamIndex < 0 || size_t(streamIndex) >= m_cameraNames.size()) return {};
    const int camera = device.FindCamera(m_cameraNames[size_t(streamIndex)]);
    const int own = camera >= 0 ? device.GetCameraSizeValue(camera) : -1;
    return {camera, own >= 0 ? own : device.GetVideoSize()};
}

void MediaStreams::SetColorAdjust(const AMFVariant& colorAdjust)
{
    m_adjustment.SetColorMap(VideoAdjustment::ColorMapOf(colorAdjust));
}

void MediaStreams::SetCaptions(CMediaDevices& devices)
{
    m_captions->SetTop(devices.GetTopCaption());
    m_captions->SetBottom(devices.GetBottomCaption());
}

void MediaStreams::SetMediaPictures(CameraCapture::PictureReader reader)
{
    std::lock_guard lock(m_mutex);
    // Kept as well as passed on, because a capture for camera 0 created later picks it up in
    // Capture.
    m_mediaPictures = std::move(reader);
    auto it = m_captures.find(0);
    if (it != m_captures.end()) it->second->SetOverride(m_mediaPictures);
}

void MediaStreams::SetMediaSound(MicrophoneCapture::SoundReader reader)
{
    std::lock_guard lock(m_mutex);
    // Kept for StartMicrophone, which hands it to each microphone it opens; one that is already
    // open gets it here.
    m_mediaSound = std::move(reader);
    if (m_microphone) m_microphone->SetSharedSound(m_mediaSound);
}

void MediaStreams::SetCameraList(std::vector<std::string> names)
{
    std::lock_guard lock(m_cameraMutex);
    m_cameraNames = std::move(names);
}

// Needs m_mutex. Called after a preview or publish is changed, so that a capture serving neither
// is closed while one still used by the other goes on.
void MediaStreams::StopIdleCaptures()
{
    for (auto it = m_captures.begin(); it != m_captures.end();) {
        if (it->second->IsIdle())
            it = m_captures.erase(it);
        else
            ++it;
    }
}

// Only asks for the stream; success is reported from OnStatus once the server has accepted the
// publish, and the camera capture for it starts there too.
void MediaStreams::PublishVideo(const std::string& name, int index)
{
    const Key key{kPublisher, index};
    bool refused = false;
    {
        std::lock_guard lock(m_mutex);
        // The desktop stream comes with screen capture; a camera index is 0 or more.
        const bool desktop = index == kDesktopStreamIndex;
        // A negative index must be refused, since -1 would collide with the microphone's key.
        // Cameras may use 0 to 64; the desktop index is exempt from that limit and from m_videoOn
        // but needs screen capture to be on. A key already in the map is refused too, even if its
        // earlier publish failed.
        refused = !m_connected || (!m_videoOn && !desktop) || index < 0 || (desktop && !m_screenOn) ||
                  (index > 64 && !desktop) || m_streams.count(key) != 0;
        if (!refused) {
            Stream stream;
            stream.kind = Kind::PublishVideo;
            stream.name = name;
            stream.index = index;
            Create(key, std::move(stream));
        }
    }
    if (refused) Status("NetConnection.PublishVideo.Failed", 0, index);
}

// The capture only stops publishing, so a running preview of the same camera survives and
// StopIdleCaptures closes the capture otherwise. Success is reported only if an entry existed,
// which includes one whose publish had failed.
void MediaStreams::UnpublishVideo(const std::string&, int index)
{
    const Key key{kPublisher, index};
    bool known = false;
    {
        std::lock_guard lock(m_mutex);
        known = m_streams.count(key) != 0;
        Remove(key);
        auto capture = m_captures.find(index);
        if (capture != m_captures.end()) capture->second->StopPublish();
        StopIdleCaptures();
        if (known) Status("NetConnection.UnPublishVideo.Success", 0, index);
    }
}

// A repeated request, or one without a connection, is ignored without a status. The microphone
// opens only when the server confirms the publish.
void MediaStreams::PublishAudio(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    const Key key{kPublisher, kAudioIndex};
    if (!m_connected || m_streams.count(key) != 0) return;
    Stream stream;
    stream.kind = Kind::PublishAudio;
    stream.name = name;
    stream.index = kAudioIndex;
    Create(key, std::move(stream));
}

void MediaStreams::UnpublishAudio(const std::string&)
{
    std::unique_ptr<MicrophoneCapture> microphone;
    {
        std::lock_guard lock(m_mutex);
        Remove({kPublisher, kAudioIndex});
        microphone = std::move(m_microphone);
    }
    microphone.reset(); // no level or tag follows once this returns
}

// Called from OnStatus with m_mutex held. The callbacks hold copies of the link functions and the
// stream id rather than this object, so they need neither m_mutex nor the stream's entry. m_echo
// is also given to the playout, which ties the two sound directions together.
void MediaStreams::StartMicrophone(uint32_t streamId)
{
    auto send = m_link.sendMessage;
    auto deliver = m_link.deliver;
    m_microphone = std::make_unique<MicrophoneCapture>(
        *m_link.devices()->GetAudioDevice(), m_echo, m_aac ? FlvAudioEncoder::Codec::Aac : FlvAudioEncoder::Codec::Speex,
        [send, streamId](const FlvAudioTag& tag) {
            send(MakeRtmpMediaMessage(RTMP_AUDIO, streamId, tag.timeMs, tag.body));
        },
        [deliver](int level) { deliver([level](IRtmpClientSink& sink) { sink.OnAudioLevel(level); }); },
        m_recordingSound);
    m_microphone->SetSharedSound(m_mediaSound);
}

uint64_t MediaStreams::MicrophoneFrames()
{
    std::lock_guard lock(m_mutex);
    return m_microphone ? m_microphone->FramesCaptured() : 0;
}

uint64_t MediaStreams::SpeakerFrames()
{
    std::lock_guard lock(m_mutex);
    return m_playout ? m_playout->FramesPlayed() : 0;
}

void MediaStreams::PlayVideo(int userId, const std::string& name, IMediaWindow* window, int index)
{
    const Key key{userId, index};
    std::unique_ptr<VideoPlayer> old;
    bool refused = false;
    {
        // Remove detaches the old player from its window before the new one is created, which
        // matters when both use the same window. The old play ends even if the new one is then
        // refused, for instance for a null window.
        std::lock_guard lock(m_mutex);
        // A second play of the same camera replaces the first.
        old = Remove(key);
        refused = !m_connected || window == nullptr;
        if (!refused) {
            Stream stream;
            stream.kind = Kind::PlayVideo;
            stream.name = name;
            stream.userId = userId;
            stream.index = index;
            stream.player = std::make_unique<VideoPlayer>(window);
            // Size and rotation are kept by key apart from the stream, so values set before the
            // play or during an earlier one apply to the new player.
            if (auto size = m_sizes.find(key); size != m_sizes.end())
                stream.player->SetTargetSize(size->second.first, size->second.second);
            if (auto turns = m_turns.find(key); turns != m_turns.end()) stream.player->SetQuarterTurns(turns->second);
            Create(key, std::move(stream));
        }
        if (refused) Status("NetConnection.PlayVideo.Failed", userId, index);
    }
    if (old) old->Stop();
}

void MediaStreams::StopVideo(int userId, const std::string&, int index)
{
    const Key key{userId, index};
    std::unique_ptr<VideoPlayer> player;
    {
        std::lock_guard lock(m_mutex);
        const bool known = m_streams.count(key) != 0;
        player = Remove(key);
        if (known) Status("NetConnection.UnPlayVideo.Success", userId, index);
    }
    if (player) {
        // The refresh is posted only after the player has stopped, and with m_mutex released.
        player->Stop();
        PostRefresh(userId, index);
    }
}

void MediaStreams::PlayAudio(int userId, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    const Key key{userId, kAudioIndex};
    if (!m_connected || m_streams.count(key) != 0) return;
    Stream stream;
    stream.kind = Kind::PlayAudio;
    stream.name = name;
    stream.userId = userId;
    stream.index = kAudioIndex;
    Create(key, std::move(stream));
    // One playout serves all users and is created with the first of them; StopAudio destroys it
    // when the last has been removed.
    if (!m_playout)
        m_playout = std::make_unique<AudioPlayout>(*m_link.devices()->GetAudioDevice(), m_echo, m_recordingSound);
    m_playout->Add(userId);
}

void MediaStreams::StopAudio(int userId, const std::string&)
{
    std::unique_ptr<AudioPlayout> playout;
    {
        std::lock_guard lock(m_mutex);
        Remove({userId, kAudioIndex});
        if (m_playout) {
            m_playout->Remove(userId);
            if (m_playout->IsEmpty()) playout = std::move(m_playout);
        }
    }
    playout.reset(); // the speaker is closed when nothing plays
}

// Needs no connection, since the preview uses the capture alone. The camera range is 0 to 64, with
// no exception for the desktop index.
void MediaStreams::StartLocalPreview(IMediaWindow* window, int cameraIndex)
{
    if (cameraIndex < 0 || cameraIndex > 64) return;
    std::lock_guard lock(m_mutex);
    Capture(cameraIndex)->SetPreview(window);
    StopIdleCaptures();
}

void MediaStreams::StopLocalPreview(int cameraIndex)
{
    std::lock_guard lock(m_mutex);
    auto it = m_captures.find(cameraIndex);
    if (it == m_captures.end()) return;
    it->second->SetPreview(nullptr);
    StopIdleCaptures();
}

void MediaStreams::ResizeVideo(int userId, int width, int height, bool local, int index)
{
    if (local || width < 0 || height < 0) return; // the preview shows the captured size
    std::lock_guard lock(m_mutex);
    const Key key{userId, index};
    // Remembered even when nothing plays under this key; PlayVideo applies it to the next player.
    m_sizes[key] = {width, height};
    auto it = m_streams.find(key);
    if (it != m_streams.end() && it->second.player) it->second.player->SetTargetSize(width, height);
}

void MediaStreams::SetVideoOrientation(int userId, int index, int orientation)
{
    std::lock_guard lock(m_mutex);
    const Key key{userId, index};
    m_turns[key] = QuarterTurnsOf(orientation);
    auto it = m_streams.find(key);
    if (it != m_streams.end() && it->second.player) it->second.player->SetQuarterTurns(m_turns[key]);
}

int MediaStreams::GetSendBitrate()
{
    std::lock_guard lock(m_mutex);
    int kbps = 0;
    for (auto& [index, capture] : m_captures) kbps += capture->SendKbps();
    return kbps;
}

int MediaStreams::GetReceiveBitrate(int userId, int index)
{
    std::lock_guard lock(m_mutex);
    auto it = m_streams.find({userId, index});
    return it != m_streams.end() && it->second.player ? it->second.player->ReceiveKbps() : 0;
}

void MediaStreams::DetachWindow(IMediaWindow* window)
{
    if (window == nullptr) return;
    std::vector<std::unique_ptr<VideoPlayer>> players;
    {
        std::lock_guard lock(m_mutex);
        // A play left without its window stops.
        std::vector<Key> keys;
        // The keys are collected first because Remove erases from m_streams, which would
        // invalidate the iterator of this loop.
        for (auto& [key, stream] : m_streams)
            if (stream.player && stream.player->Window() == window) keys.push_back(key);
        for (const Key& key : keys) players.push_back(Remove(key));
        for (auto& [index, capture] : m_captures)
            if (capture->Preview() == window) capture->SetPreview(nullptr);
        StopIdleCaptures();
    }
    {
        std::lock_guard lock(m_mainWindowMutex);
        if (m_mainWindow == window) m_mainWindow = nullptr;
    }
    for (auto& player : players)
        if (player) player->Stop();
}

// Streams are not restored after a reconnect: OnDisconnected has emptied the map, so plays and
// publishes must be requested again. Stored sizes and rotations do survive.
void MediaStreams::OnConnected()
{
    std::lock_guard lock(m_mutex);
    m_connected = true;
}

// Clears the map directly instead of through Remove, as no deleteStream can be sent any more.
// Captures only stop publishing, so local previews continue without a connection. No status is
// reported for the streams that end here.
void MediaStreams::OnDisconnected()
{
    std::vector<std::unique_ptr<VideoPlayer>> players;
    std::unique_ptr<MicrophoneCapture> microphone;
    std::unique_ptr<AudioPlayout> playout;
    {
        std::lock_guard lock(m_mutex);
        m_connected = false;
        microphone = std::move(m_microphone);
        playout = std::move(m_playout);
        for (auto& [key, stream] : m_streams)
            if (stream.player) players.push_back(std::move(stream.player));
        m_streams.clear();
        for (auto& [index, capture] : m_captures) capture->StopPublish();
        StopIdleCaptures();
    }
    for (auto& player : players) player->Stop();
    microphone.reset();
    playout.reset();
}

// Goes further than OnDisconnected by also ending previews and dropping stored sizes and
// rotations. The captures are swapped out so that joining their threads happens without m_mutex.
// The main window is cleared last, after which a refresh callback finds nothing to post to.
void MediaStreams::StopAll()
{
    OnDisconnected();
    std::map<int, std::unique_ptr<CameraCapture>> captures;
    {
        std::lock_guard lock(m_mutex);
        captures.swap(m_captures);
        m_sizes.clear();
        m_turns.clear();
    }
    captures.clear(); // joins the capture threads
    std::lock_guard lock(m_mainWindowMutex);
    m_mainWindow = nullptr;
}

// Returns true when the message belongs to the streams handled here. An answer whose transaction
// matches no waiting stream gives false, as does a command that cannot be decoded, so the caller
// can tell that it was not consumed.
bool MediaStreams::OnMessage(const RtmpMessage& message)
{
    if (message.type == RTMP_VIDEO || message.type == RTMP_AUDIO) {
        std::lock_guard lock(m_mutex);
        for (auto& [key, stream] : m_streams) {
            // Id 0 marks a stream still waiting for its createStream answer, so it must not match
            // a message on stream 0.
            if (stream.id != message.streamId || stream.id == 0) continue;
            if (message.type == RTMP_VIDEO && stream.player) stream.player->Push(message.payload);
            if (message.type == RTMP_AUDIO && stream.kind == Kind::PlayAudio && m_playout)
                m_playout->Push(stream.userId, message.payload);
            break;
        }
        return true;
    }
    if (message.type != RTMP_COMMAND_AMF0) return message.streamId != 0;
    RtmpCommand command;
    if (!RtmpCommand::Decode(message.payload, command)) return false;
    std::lock_guard lock(m_mutex);
    if ((command.name == "_result" || command.name == "_error") && command.transactionId > 0) {
        for (auto& [key, stream] : m_streams) {
            if (stream.id != 0 || stream.transaction != command.transactionId) continue;
            // An _error or an answer without arguments becomes 0 and fails the check below. The
            // range is tested before the cast because converting a double outside the range of
            // uint32_t is undefined.
            const double id = command.name == "_result" && !command.arguments.empty() ? command.arguments[0].AsDouble() : 0;
            // The failed entry keeps its key, so a new publish of that index is refused until
            // UnpublishVideo, whereas PlayVideo replaces it. Audio failures are not reported.
            if (id < 1 || id > 0xFFFFFFFF) {
                if (stream.kind == Kind::PublishVideo) Status("NetConnection.PublishVideo.Failed", 0, stream.index);
                if (stream.kind == Kind::PlayVideo) Status("NetConnection.PlayVideo.Failed", stream.userId, stream.index);
                stream.transaction = -1; // stays until stopped; nothing more comes for it
                return true;
            }
            // From here on the stream is found by this id, and a nonzero id keeps a later answer
            // from matching it again.
            stream.id = uint32_t(id);
            RtmpCommand start;
            const bool publish = stream.kind == Kind::PublishVideo || stream.kind == Kind::PublishAudio;
            start.name = publish ? "publish" : "play";
            start.arguments.push_back(AMFVariant(stream.name));
            if (publish) start.arguments.push_back(AMFVariant("live"));
            m_link.sendCommand(start, stream.id, false);
            return true;
        }
        return false;
    }
    if (command.name != "onStatus" || message.streamId == 0 || command.arguments.empty()) return message.streamId != 0;
    for (auto& [key, stream] : m_streams) {
        if (stream.id == message.streamId) {
            OnStatus(stream, key, command.arguments[0]);
            return true;
        }
    }
    // A status for a stream no longer in the map, such as one arriving just after Remove, is
    // consumed without effect.
    return true;
}

// Moves a stream on according to the server's status. The started flag makes the start actions and
// the success report happen once, and errors that come after the start change nothing here.
void MediaStreams::OnStatus(Stream& stream, const Key& key, const AMFVariant& info)
{
    // m_mutex held.
    const std::string code = info["code"].AsString();
    switch (stream.kind) {
    case Kind::PublishVideo:
        if (code == "NetStream.Publish.Start" && !stream.started) {
            stream.started = true;
            const uint32_t id = stream.id;
            auto send = m_link.sendMessage;
            // The codec is fixed at this point from m_h264. The callback carries its own copy of
            // the id, so sending a tag needs no lookup in m_streams and no lock.
            Capture(stream.index)->StartPublish(m_h264 ? FlvVideoEncoder::Codec::H264 : FlvVideoEncoder::Codec::Flv1,
                                                [send, id](const FlvVideoTag& tag) {
                                                    send(MakeRtmpMediaMessage(RTMP_VIDEO, id, tag.timeMs, tag.body));
                                                });
            Status("NetConnection.PublishVideo.Success", 0, stream.index);
        } else if (IsError(info) && !stream.started) {
            Status("NetConnection.PublishVideo.Failed", 0, stream.index);
            stream.transaction = -1;
        }
        break;
    case Kind::PlayVideo:
        if (code == "NetStream.Play.Start") {
            // started stays true when the publisher stops, so Play.Start, UnpublishNotify,
            // Play.Start reports success once, and the picture simply resumes with the next video
            // messages.
            if (!stream.started) Status("NetConnection.PlayVideo.Success", stream.userId, stream.index);
            stream.started = true;
        } else if (code == "NetStream.Play.UnpublishNotify" || code == "NetStream.Play.Stop") {
            // The publisher stopped: the window is refreshed; the play waits for its return.
            if (stream.player) stream.player->Clear();
            PostRefresh(stream.userId, stream.index);
        } else if (IsError(info) && !stream.started) {
            Status("NetConnection.PlayVideo.Failed", stream.userId, stream.index);
        }
        break;
    case Kind::PublishAudio:
        if (code == "NetStream.Publish.Start" && !stream.started) {
            stream.started = true;
            StartMicrophone(stream.id);
        }
        break;
    case Kind::PlayAudio:
        // Nothing to start: the playout was set up in PlayAudio, and OnMessage feeds it as soon as
        // the stream has its id.
        break;
    }
    (void)key;
}
