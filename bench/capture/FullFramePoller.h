#pragma once

#include "CaptureBuffers.h"
#include "CaptureFormat.h"
#include "CaptureParams.h"
#include "ICaptureObject.h"
#include "XScreenConnection.h"
#include "XShmGrabber.h"

#include <string>

// The reference the capture back-ends are measured against: every period the
// whole screen is grabbed and compared in 64-pixel tiles, with no change
// notification, no copies, no masking and no cursor.
class FullFramePoller : public ICaptureObject {
public:
    FullFramePoller(const CaptureParams& params, std::string display);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int Init(int reserved) override;
    void Teardown() override;
    void SetHiddenWindow(IDisplayChangeSink*) override {}
    void SetMaskColors(std::uint32_t, std::uint32_t) override {}

private:
    void Poll(bool everything);

    CaptureParams m_params;
    std::string m_display;
    XScreenConnection m_connection;
    XShmGrabber m_grabber;
    CaptureFormat m_format;
    CaptureBuffers m_buffers;
};
