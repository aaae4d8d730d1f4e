#pragma once

#include "IShareViewer.h"
#include "WindowHandle.h"

#include <cstdint>

// The host object libMorrel.so hands out through CreateHost. Slots 1 to 6 are
// serialised by the host mutex; 0, 7, 8 and 9 take no lock.
class IShareHost {
public:
    virtual void SetShareTarget(int unused1, WindowHandle window, std::uint32_t processId, int unused2) = 0; // 0
    virtual int Start(int useMirrorDriver) = 0;                                        // 1
    virtual int Stop() = 0;                                                            // 2
    virtual int AddViewer(int id, IShareViewer* viewer) = 0;                           // 3
    virtual int RemoveViewer(int id) = 0;                                              // 4
    virtual int ResetViewer(int id, int sendVersion) = 0;                              // 5
    virtual int OnViewerData(int id, const char* data, int length) = 0;                // 6
    virtual int SetFrameRate(int fps) = 0;                                             // 7
    virtual int SetMaskColors(int first, int second) = 0;                              // 8
    virtual int SetColorDepth(int bits) = 0;                                           // 9
    // Slot 10: the deleting destructor. The caller never deletes the host; unloading does.
    virtual ~IShareHost() = default;
};

// Posted to the loader thread when a running share ends by itself.
constexpr unsigned WM_HOST_SHARE_ENDED = 1228;
