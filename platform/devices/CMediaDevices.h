#pragma once
// The device side of the media client: the camera and audio device objects
// and the settings operations the program calls on the client (video and
// audio choices, audio processing, camera control, transport, captions).
// The client owns one and hands out its devices (GetVideoDevice,
// GetAudioDevice); tests and the settings dialogs may own one of their own.
// Any thread may call; texts are UTF-8.

#include "CRtmpAudioDevice.h"
#include "CRtmpVideoDevice.h"
#include "CameraControl.h"
#include "CaptionLine.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CMediaDevices
{
public:
    static constexpr int kMaxCameraProtocol = 7; // "Pelco-D" 1 ... "ELMO" 7
    static constexpr int kMaxSerialPort = 8;     // port numbers 1 ... 8

    // Enumerates this machine's cameras and ALSA devices.
    CMediaDevices();
    // Over device objects built by the caller.
    CMediaDevices(std::unique_ptr<CRtmpVideoDevice> video, std::unique_ptr<CRtmpAudioDevice> audio);
    virtual ~CMediaDevices();
    CMediaDevices(const CMediaDevices&) = delete;
    CMediaDevices& operator=(const CMediaDevices&) = delete;

    // Never null; owned here.
    virtual CRtmpVideoDevice* GetVideoDevice();
    virtual CRtmpAudioDevice* GetAudioDevice();

    // Selects the named camera (an unknown or empty name keeps the current
    // one), then its frame rate, size and bitrate (kbit/s, 0 no limit); the
    // size is also recorded as that camera's own size.
    virtual void ApplyVideoSettings(int sizeIndex, int fps, int kbps, const std::string& cameraName, int cameraIndex);
    // Unknown or empty names keep the current device.
    virtual void ApplyAudioDevices(const std::string& inputName, const std::string& outputName);
    virtual void SetAudioProcessing(bool agc, bool aec);

    // Camera control: a protocol 1..kMaxCameraProtocol on serial port number
    // 1..kMaxSerialPort. Out-of-range values open nothing and give false.
    virtual bool OpenCameraControl(int protocol, int portNumber);
    virtual void CloseCameraControl(); // also when nothing is open
    // The open protocol (0 none) and the port index (port number - 1, 0 when none).
    virtual void GetCameraControl(unsigned* protocol, unsigned* portIndex) const;
    // Steers the camera on the open port: 1 up, 2 down, 3 left, 4 right,
    // 5 far, 6 near, 9 (and any other code) stop. False when nothing was sent.
    // The test pattern's view follows the same moves.
    virtual bool MoveCamera(int code);

    virtual void SetTransportTcp(bool tcp);
    virtual bool GetTransportTcp() const;

    // A shown line is replaced when sent again.
    virtual void ShowTopCaption(int align, bool italic, bool bold, bool strike, bool underline, int fontSize,
                                uint32_t fontColor, const std::string& fontFace, const std::string& text,
                                bool transparent, uint32_t backColor, int height, int position);
    virtual void ShowBottomCaption(bool italic, bool bold, bool strike, bool underline, int fontSize,
                                   uint32_t fontColor, const std::string& fontFace, const std::string& text,
                                   int scrollMode, int speed, bool transparent, uint32_t backColor, int height,
                                   int position);
    virtual void HideTopCaption();
    virtual void HideBottomCaption();
    // Copies of the lines as last sent.
    virtual CaptionLine GetTopCaption() const;
    virtual CaptionLine GetBottomCaption() const;

private:
    std::unique_ptr<CRtmpVideoDevice> m_video;
    std::unique_ptr<CRtmpAudioDevice> m_audio;
    mutable std::mutex m_mutex;
    int m_cameraProtocol = 0;
    int m_cameraPort = 0;
    CameraControl m_cameraControl;
    bool m_tcp = true;
    CaptionLine m_top;
    CaptionLine m_bottom;
};
