#pragma once
// The cameras of the media client and their settings. Camera 0 is always the
// built-in test pattern; the video4linux capture devices follow in device
// order. The operations are virtual so a program that reaches this object
// through libProxy.so calls the library's code. Any thread may call them.

#include "TestPatternView.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CRtmpVideoDevice
{
public:
    static constexpr int kMinFrameRate = 1;
    static constexpr int kMaxFrameRate = 30;
    static constexpr int kDefaultFrameRate = 10;

    // Enumerates the cameras: the test pattern, then the capture nodes
    // /dev/video<N> under `v4l2Folder`.
    explicit CRtmpVideoDevice(const std::string& v4l2Folder = "/dev");
    virtual ~CRtmpVideoDevice();
    CRtmpVideoDevice(const CRtmpVideoDevice&) = delete;
    CRtmpVideoDevice& operator=(const CRtmpVideoDevice&) = delete;

    virtual int GetCameraCount() const;
    // UTF-8; "" for an index outside the list.
    virtual std::string GetCameraName(int index) const;
    virtual std::vector<std::string> GetCameraList() const;
    // The device node of a video4linux camera; "" for the test pattern.
    virtual std::string GetCameraPath(int index) const;

    // Selects the camera of that exact name; false (selection kept) when
    // there is none.
    virtual bool SelectCamera(const std::string& name);
    virtual int GetCurrentCameraIndex() const;
    virtual std::string GetCurrentCameraName() const;

    // Clamped to kMinFrameRate..kMaxFrameRate.
    virtual void SetFrameRate(int fps);
    virtual int GetFrameRate() const;
    // An index of kVideoSizes; false (size kept) for any other.
    virtual bool SetVideoSize(int sizeIndex);
    virtual int GetVideoSize() const;
    // kbit/s, 0 for no limit; negative reads as 0.
    virtual void SetBitrate(int kbps);
    virtual int GetBitrate() const;
    // Several-camera mode: each camera's own size index.
    virtual bool SetCameraSizeValue(int sizeIndex, int cameraIndex);
    // -1 when none was set for that camera.
    virtual int GetCameraSizeValue(int cameraIndex) const;

    // One RGB24 frame of the selected camera at the selected size. The test
    // pattern draws frame `frameNumber`; a video4linux camera is captured by
    // the streaming side, so this gives an empty frame for it.
    virtual std::vector<uint8_t> RenderFrame(uint64_t frameNumber) const;
    // The same for camera `cameraIndex` at size index `sizeIndex`; empty for
    // a video4linux camera, an unknown camera or size.
    virtual std::vector<uint8_t> RenderCamera(int cameraIndex, int sizeIndex, uint64_t frameNumber) const;
    // The index of the camera of that exact name, -1 when none.
    virtual int FindCamera(const std::string& name) const;
    // Steers the test pattern's view (TestPatternView's codes); each
    // rendered frame takes one step of the motion.
    virtual void MoveView(int code);

private:
    struct Camera {
        std::string name;
        std::string path;
    };

    mutable std::mutex m_mutex;
    std::vector<Camera> m_cameras;
    int m_current = 0;
    int m_frameRate = kDefaultFrameRate;
    int m_videoSize;
    int m_bitrate = 0;
    std::map<int, int> m_cameraSizes;
    mutable TestPatternView m_view;
};
