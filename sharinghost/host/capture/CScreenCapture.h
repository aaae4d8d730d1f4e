#pragma once

#include "CaptureBuffers.h"
#include "CaptureFormat.h"
#include "CaptureParams.h"
#include "CursorPixels.h"
#include "ICaptureObject.h"
#include "UpdateLists.h"
#include "XCursorReader.h"
#include "XScreenConnection.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class XWindowQueries;

// The base of the two capture back-ends: the screen's framebuffers and format,
// comparison with what was sent, masking of what is not shared, the cursor, and
// the update handed to the session once per cycle. Runs on the capture thread,
// which owns the X connection opened here.
class CScreenCapture : public ICaptureObject {
public:
    CScreenCapture(const CaptureParams& params, std::string display);
    ~CScreenCapture() override;

    void SetHiddenWindow(IDisplayChangeSink* window) override { m_pHiddenWindow = window; }
    void SetMaskColors(std::uint32_t first, std::uint32_t second) override;
    void Teardown() override;

    // Desktop flag, or the shared window's process; opens the capture thread's connection. 0 or -1.
    int InitDesktop();
    // Format of the screen's visual; -1 for visuals without true-colour masks or below 16 bits.
    int InitPixelFormat();
    // The capture buffer with the stride X gives a full-width row.
    bool CreateDibSection(std::size_t stride);
    void MaskChanged(const std::vector<ScreenRect>& changed);
    // 0 and the shape, or -1 when the cursor cannot be read.
    int GetCursorShape(CursorPixels& out);
    void BuildUpdate(const UpdateLists& lists);

    // Told the screen size whenever the session is (init report, size change).
    void SetScreenSizeListener(std::function<void(int, int)> listener) { m_screenSizeListener = std::move(listener); }
    // A RandR screen change seen by the event thread; acted on by the capture thread.
    void NoteDisplayChange() { m_bDisplayChanged = true; }

    bool IsInitialised() const { return m_bInitialised; }
    bool IsDesktop() const { return m_bDesktop; }
    const CaptureBuffers& Buffers() const { return m_buffers; }
    const CaptureFormat& Format() const { return m_format; }
    int Width() const { return m_buffers.Width(); }
    int Height() const { return m_buffers.Height(); }
    // The capture thread's connection, for tests that count its requests.
    Display* XDisplay() const { return m_connection.Dpy(); }

protected:
    void ReportInit(int kind);
    void ReportPixelFormat();
    void ReportScreenSize();
    // On the capture thread: hands a pending RandR change to the hidden window.
    void PassDisplayChange();
    void ResetCursor()
    {
        m_nLastCursorX = m_nLastCursorY = 0;
        m_bPointerMoved = true;
    }
    // A full refresh sends the cursor shape again, for viewers that synced late.
    void ForgetCursorShape() { m_bCursorShapeKnown = false; }

    // The event thread's word that the shape or the pointer may have changed. Once
    // a back-end follows them (SetCursorFollowed), idle cycles ask the server
    // nothing; until then every cycle reads the image and the position.
    void NoteCursorChange()
    {
        if (!m_bCursorChanged.exchange(true))
            Wake();
    }
    void NotePointerMotion()
    {
        if (!m_bPointerMoved.exchange(true))
            Wake();
    }
    void SetCursorFollowed(bool shape, bool pointer);
    // The message that wakes the capture thread when something changed while it
    // waits out a still screen (the handlers ignore it). Set before the threads
    // that call Wake start.
    void SetWakeMessage(DWORD thread, UINT message)
    {
        m_nWakeThread = thread;
        m_nWakeMessage = message;
    }
    void Wake() const;
    // A cycle's WM_CAPTURE_UPDATE carries the periods skipped before it.
    void CountSkippedPeriods(WPARAM periods);
    // Both the shape and the pointer are followed by notifications: a still cycle
    // asked the server nothing.
    bool CursorFollowed() const { return m_bShapeFollowed && m_bPointerFollowed; }
    // Whether the last BuildUpdate handed an update on.
    bool m_bUpdateSent = false;
    // A warp moves the pointer without motion events: so many cycles without
    // motion, and the position is read anyway.
    static constexpr int kPointerCheckCycles = 30;

    CaptureParams m_params;
    std::string m_display;
    XScreenConnection m_connection;
    std::unique_ptr<XWindowQueries> m_pWindows;
    XCursorReader m_cursor;
    CaptureFormat m_format;
    CaptureBuffers m_buffers;
    IDisplayChangeSink* m_pHiddenWindow = nullptr;
    std::function<void(int, int)> m_screenSizeListener;
    std::atomic<bool> m_bDisplayChanged { false };

    bool m_bInitialised = false;
    bool m_bDesktop = false;
    std::uint32_t m_nSharedPid = 0;
    std::uint32_t m_nMaskColor1 = 214;
    std::uint32_t m_nMaskColor2 = 82;

    std::atomic<bool> m_bCursorChanged { true };
    std::atomic<bool> m_bPointerMoved { true };
    bool m_bShapeFollowed = false;
    bool m_bPointerFollowed = false;
    int m_nCyclesWithoutMotion = 0;
    DWORD m_nWakeThread = 0;
    UINT m_nWakeMessage = 0;
    bool m_bCursorShapeKnown = false;
    unsigned long m_nLastCursorSerial = 0;
    int m_nLastCursorX = 0;
    int m_nLastCursorY = 0;
};
