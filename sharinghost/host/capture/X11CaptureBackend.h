#pragma once

#include "CRemoteInput.h"
#include "ICaptureBackend.h"
#include "XShareFilter.h"
#include "XTestInputDevice.h"
#include "XWindowSystem.h"

#include <mutex>
#include <string>

// The host's display on X11: the damage and ring capture back-ends, the window
// queries, and remote input through XTest limited to the share.
class X11CaptureBackend : public ICaptureBackend {
public:
    // display empty: $DISPLAY.
    explicit X11CaptureBackend(std::string display = {});

    std::unique_ptr<ICaptureObject> CreateHookCapture(const CaptureParams& params) override;
    std::unique_ptr<ICaptureObject> CreateDriverCapture(const CaptureParams& params) override;
    IWindowSystem& Windows() override;
    void InjectKey(std::uint32_t keysym, bool down) override;
    void InjectPointer(int x, int y, std::uint8_t buttonMask) override;

private:
    void PrepareInput(WindowHandle sharedWindow);
    bool OpenInput();

    std::string m_display;
    std::mutex m_mutex;
    bool m_bWindowsOpen = false;
    bool m_bInputOpen = false;
    XWindowSystem m_windows;
    XTestInputDevice m_device;
    XShareFilter m_filter;
    CRemoteInput m_input;
};
