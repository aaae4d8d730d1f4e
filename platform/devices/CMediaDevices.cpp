/*
 * Passes the program's settings calls on to a video device, an audio device and a serial camera
 * control, and keeps for itself only the camera choice, the transport flag and the two caption
 * lines. Those kept values are guarded by m_mutex, which is not held during a call into the
 * devices or the camera control, as they do their own locking. A camera move goes two ways, to the
 * test pattern's view and to the serial port. Caption calls store a whole line that readers fetch
 * as a copy.
 */
#include "CMediaDevices.h"

CMediaDevices::CMediaDevices()
    : CMediaDevices(std::make_unique<CRtmpVideoDevice>(), std::make_unique<CRtmpAudioDevice>())
{
}

// A null argument is replaced by a device object that enumerates this machine, which is what keeps
// the two getters from ever giving null.
CMediaDevices::CMediaDevices(std::unique_ptr<CRtmpVideoDevice> video, std::unique_ptr<CRtmpAudioDevice> audio)
    : m_video(video ? std::move(video) : std::make_unique<CRtmpVideoDevice>())
    , m_audio(audio ? std::move(audio) : std::make_unique<CRtmpAudioDevice>())
{
}

CMediaDevices::~CMediaDevices() = default;

CRtmpVideoDevice* CMediaDevices::GetVideoDevice() { return m_video.get(); }
CRtmpAudioDevice* CMediaDevices::GetAudioDevice() { return m_audio.get(); }

// Each setter checks and locks for itself, and their results are dropped: 45 fps is stored as 30,
// -5 kbit/s as 0, and a size outside the table changes nothing. The camera's own size is filed
// under cameraIndex, which is not looked up from cameraName, so the caller must pass a matching
// pair.
void CMediaDevices::ApplyVideoSettings(int sizeIndex, int fps, int kbps, const std::string& cameraName, int cameraIndex)
{
    if (!cameraName.empty())
        m_video->SelectCamera(cameraName);
    m_video->SetFrameRate(fps);
    m_video->SetVideoSize(sizeIndex);
    m_video->SetCameraSizeValue(sizeIndex, cameraIndex);
    m_video->SetBitrate(kbps);
}

void CMediaDevices::ApplyAudioDevices(const std::string& inputName, const std::string& outputName)
{
    if (!inputName.empty())
        m_audio->SelectInput(inputName);
    if (!outputName.empty())
        m_audio->SelectOutput(outputName);
}

void CMediaDevices::SetAudioProcessing(bool agc, bool aec)
{
    m_audio->SetAgc(agc);
    m_audio->SetAec(aec);
}

bool CMediaDevices::OpenCameraControl(int protocol, int portNumber)
{
    // Rejected values return before anything changes, so a port opened earlier stays open with its
    // recorded choice.
    if (protocol < 1 || protocol > kMaxCameraProtocol || portNumber < 1 || portNumber > kMaxSerialPort)
        return false;
    {
        // The block ends the lock before the port is opened, so callers asking for captions or
        // transport do not wait for the device.
        std::lock_guard lock(m_mutex);
        m_cameraProtocol = protocol;
        m_cameraPort = portNumber;
    }
    // The choice stands even when the port does not open; moves then go nowhere.
    m_cameraControl.Open(protocol, portNumber);
    // True means the choice was accepted. A port that did not open shows later, when MoveCamera
    // gives false.
    return true;
}

bool CMediaDevices::MoveCamera(int code)
{
    // The test pattern turns as a camera on the port would.
    m_video->MoveView(code);
    // The result speaks for the serial port alone: with no port open the test pattern still turns
    // and this gives false.
    return m_cameraControl.MoveCamera(code);
}

void CMediaDevices::CloseCameraControl()
{
    m_cameraControl.Close();
    std::lock_guard lock(m_mutex);
    m_cameraProtocol = 0;
    m_cameraPort = 0;
}

void CMediaDevices::GetCameraControl(unsigned* protocol, unsigned* portIndex) const
{
    std::lock_guard lock(m_mutex);
    if (protocol)
        *protocol = static_cast<unsigned>(m_cameraProtocol);
    // Port number 3 gives index 2. Index 0 stands for port 1 as well as for no port, so a caller
    // tells them apart by the protocol being 0.
    if (portIndex)
        *portIndex = m_cameraPort > 0 ? static_cast<unsigned>(m_cameraPort - 1) : 0u;
}

void CMediaDevices::SetTransportTcp(bool tcp)
{
    std::lock_guard lock(m_mutex);
    m_tcp = tcp;
}

bool CMediaDevices::GetTransportTcp() const
{
    std::lock_guard lock(m_mutex);
    return m_tcp;
}

void CMediaDevices::ShowTopCaption(int align, bool italic, bool bold, bool strike, bool underline, int fontSize,
                                   uint32_t fontColor, const std::string& fontFace, const std::string& text,
                                   bool transparent, uint32_t backColor, int height, int position)
{
    std::lock_guard lock(m_mutex);
    // The values follow the field order of CaptionLine, so a field added or moved there must be
    // matched here. The two zeros are speed and scrollMode, which the upper line does not use.
    m_top = CaptionLine{true, align, 0, 0, italic, bold, strike, underline, fontSize, fontColor,
                        fontFace, text, transparent, backColor, height, position};
}

void CMediaDevices::ShowBottomCaption(bool italic, bool bold, bool strike, bool underline, int fontSize,
                                      uint32_t fontColor, const std::string& fontFace, const std::string& text,
                                      int scrollMode, int speed, bool transparent, uint32_t backColor, int height,
                                      int position)
{
    std::lock_guard lock(m_mutex);
    // The 0 after the shown flag is align, which belongs to the upper line only.
    m_bottom = CaptionLine{true, 0, speed, scrollMode, italic, bold, strike, underline, fontSize, fontColor,
                           fontFace, text, transparent, backColor, height, position};
}

void CMediaDevices::HideTopCaption()
{
    std::lock_guard lock(m_mutex);
    // Only the flag is cleared; the text and style stay and are still returned by GetTopCaption.
    m_top.shown = false;
}

void CMediaDevices::HideBottomCaption()
{
    std::lock_guard lock(m_mutex);
    m_bottom.shown = false;
}

CaptionLine CMediaDevices::GetTopCaption() const
{
    std::lock_guard lock(m_mutex);
    return m_top;
}

CaptionLine CMediaDevices::GetBottomCaption() const
{
    std::lock_guard lock(m_mutex);
    return m_bottom;
}
