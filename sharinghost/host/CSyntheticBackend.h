#pragma once

#include "CSyntheticSource.h"
#include "CSyntheticWindows.h"
#include "ICaptureBackend.h"

#include <memory>
#include <mutex>
#include <vector>

// The back-end of the synthetic source: frames from memory, a table of windows,
// and input recorded instead of injected.
class CSyntheticBackend : public ICaptureBackend {
public:
    struct InputEvent {
        bool key;
        std::uint32_t keysym;
        bool down;
        int x;
        int y;
        std::uint8_t buttonMask;
    };

    explicit CSyntheticBackend(SyntheticFrame first);

    std::unique_ptr<ICaptureObject> CreateHookCapture(const CaptureParams& params) override;
    // The ring back-end exists only when a test asks for it.
    std::unique_ptr<ICaptureObject> CreateDriverCapture(const CaptureParams& params) override;
    IWindowSystem& Windows() override { return m_windows; }
    void InjectKey(std::uint32_t keysym, bool down) override;
    void InjectPointer(int x, int y, std::uint8_t buttonMask) override;

    CSyntheticWindows& SyntheticWindows() { return m_windows; }
    CSyntheticSource& Source() { return *m_pSource; }
    std::vector<InputEvent> Input() const;
    void SetDriverAvailable(bool available) { m_bDriver = available; }
    void SetHookAvailable(bool available) { m_bHook = available; }
    int DriverCreations() const { return m_nDriverCreations; }

private:
    std::shared_ptr<CSyntheticSource> m_pSource;
    CSyntheticWindows m_windows;
    mutable std::mutex m_mutex;
    std::vector<InputEvent> m_input;
    bool m_bDriver = false;
    bool m_bHook = true;
    int m_nDriverCreations = 0;
};

// A gradient test pattern of the given size.
SyntheticFrame GradientFrame(int width, int height);
