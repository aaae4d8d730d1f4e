/*
 * Keeps the table of cameras with their settings and draws frames for the test pattern. The table
 * is built once in the constructor and never shrinks, so camera indexes stay valid for the
 * object's life. A frame request checks the camera and size and advances the shared view under
 * m_mutex, then draws from a copy after the lock is released. Cameras with a device path give an
 * empty frame here.
 */
#include "CRtmpVideoDevice.h"

#include "TestPatternCamera.h"
#include "V4l2CameraList.h"
#include "VideoSizeTable.h"

#include <algorithm>

CRtmpVideoDevice::CRtmpVideoDevice(const std::string& v4l2Folder)
    : m_videoSize(kDefaultVideoSizeIndex)
{
    // Must come first: it makes the pattern camera 0 and ensures the list is never empty, which
    // GetCurrentCameraName relies on. The empty path is also what RenderCamera uses to recognise a
    // camera it can draw.
    m_cameras.push_back({TestPatternCamera::kName, {}});
    for (V4l2Camera& camera : V4l2CameraList::Enumerate(v4l2Folder))
        m_cameras.push_back({std::move(camera.name), std::move(camera.path)});
}

CRtmpVideoDevice::~CRtmpVideoDevice() = default;

int CRtmpVideoDevice::GetCameraCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_cameras.size());
}

std::string CRtmpVideoDevice::GetCameraName(int index) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_cameras.size()))
        return {};
    return m_cameras[static_cast<size_t>(index)].name;
}

std::vector<std::string> CRtmpVideoDevice::GetCameraList() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const Camera& camera : m_cameras)
        names.push_back(camera.name);
    return names;
}

std::string CRtmpVideoDevice::GetCameraPath(int index) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_cameras.size()))
        return {};
    return m_cameras[static_cast<size_t>(index)].path;
}

bool CRtmpVideoDevice::SelectCamera(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    // Should two cameras share a name, the first in the list is taken; FindCamera resolves names
    // the same way, so both agree on the index.
    const auto found = std::find_if(m_cameras.begin(), m_cameras.end(), [&](const Camera& c) { return c.name == name; });
    if (found == m_cameras.end())
        return false;
    m_current = static_cast<int>(found - m_cameras.begin());
    return true;
}

int CRtmpVideoDevice::GetCurrentCameraIndex() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

std::string CRtmpVideoDevice::GetCurrentCameraName() const
{
    std::lock_guard lock(m_mutex);
    // No range check is needed: m_current starts at 0, where the test pattern is, and changes only
    // to a position SelectCamera has found.
    return m_cameras[static_cast<size_t>(m_current)].name;
}

void CRtmpVideoDevice::SetFrameRate(int fps)
{
    std::lock_guard lock(m_mutex);
    // 60 is stored as 30 and 0 as 1, so a reader may divide by the frame rate.
    m_frameRate = std::clamp(fps, kMinFrameRate, kMaxFrameRate);
}

int CRtmpVideoDevice::GetFrameRate() const
{
    std::lock_guard lock(m_mutex);
    return m_frameRate;
}

bool CRtmpVideoDevice::SetVideoSize(int sizeIndex)
{
    if (!IsVideoSizeIndex(sizeIndex))
        return false;
    std::lock_guard lock(m_mutex);
    m_videoSize = sizeIndex;
    return true;
}

int CRtmpVideoDevice::GetVideoSize() const
{
    std::lock_guard lock(m_mutex);
    return m_videoSize;
}

void CRtmpVideoDevice::SetBitrate(int kbps)
{
    std::lock_guard lock(m_mutex);
    m_bitrate = std::max(kbps, 0);
}

int CRtmpVideoDevice::GetBitrate() const
{
    std::lock_guard lock(m_mutex);
    return m_bitrate;
}

// Sizes are kept per camera index, apart from the common m_videoSize. Both arguments are checked
// first, so the map holds only listed cameras and valid sizes; a second call for the same camera
// replaces the first.
bool CRtmpVideoDevice::SetCameraSizeValue(int sizeIndex, int cameraIndex)
{
    std::lock_guard lock(m_mutex);
    if (!IsVideoSizeIndex(sizeIndex) || cameraIndex < 0 || cameraIndex >= static_cast<int>(m_cameras.size()))
        return false;
    m_cameraSizes[cameraIndex] = sizeIndex;
    return true;
}

int CRtmpVideoDevice::GetCameraSizeValue(int cameraIndex) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_cameraSizes.find(cameraIndex);
    return found == m_cameraSizes.end() ? -1 : found->second;
}

std::vector<uint8_t> CRtmpVideoDevice::RenderFrame(uint64_t frameNumber) const
{
    // Both getters and RenderCamera lock m_mutex themselves, so it must not be held here:
    // std::mutex is not recursive.
    return RenderCamera(GetCurrentCameraIndex(), GetVideoSize(), frameNumber);
}

// The view is shared by all callers, so two consumers drawing the pattern move it on by two steps
// per round, and the speed of a turn follows the number of frames drawn.
std::vector<uint8_t> CRtmpVideoDevice::RenderCamera(int cameraIndex, int sizeIndex, uint64_t frameNumber) const
{
    TestPatternView view;
    {
        std::lock_guard lock(m_mutex);
        // The index is tested before it is used on m_cameras. A refused request returns ahead of
        // Step, so it does not advance the motion.
        if (cameraIndex < 0 || cameraIndex >= static_cast<int>(m_cameras.size()) || !IsVideoSizeIndex(sizeIndex) ||
            !m_cameras[static_cast<size_t>(cameraIndex)].path.empty())
            return {};
        m_view.Step();
        // The copy lets the slow drawing run without the lock, while MoveView may already change
        // m_view for the next frame.
        view = m_view;
    }
    const VideoSize size = kVideoSizes[static_cast<size_t>(sizeIndex)];
    return TestPatternCamera::Frame(size.width, size.height, frameNumber, view);
}

int CRtmpVideoDevice::FindCamera(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_cameras.begin(), m_cameras.end(), [&](const Camera& c) { return c.name == name; });
    return found == m_cameras.end() ? -1 : static_cast<int>(found - m_cameras.begin());
}

void CRtmpVideoDevice::MoveView(int code)
{
    std::lock_guard lock(m_mutex);
    // Passes the code to the view only; the view is stepped in RenderCamera, as frames are drawn.
    m_view.Move(code);
}
