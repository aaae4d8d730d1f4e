#pragma once
// A window as the media client sees it: where the video of one stream goes,
// and where its window messages are posted. The client calls these on its
// own threads; an implementation copies what it needs and returns quickly.
// Before such a window is destroyed, CRtmpClient::DetachWindow must have
// returned for it (MediaWindowBridge does that itself).

#include <cstdint>

class IMediaWindow
{
public:
    // One picture of 32-bit pixels (0xFFRRGGBB, as QImage::Format_RGB32),
    // `stride` bytes a row; valid only during the call.
    virtual void PresentVideoFrame(const uint32_t* pixels, int width, int height, int stride) = 0;
    // The stream ended: the window shows no picture.
    virtual void ClearVideo() = 0;
    // Queued to the window's owner; never delivered during the call.
    virtual void PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

protected:
    ~IMediaWindow() = default;
};
