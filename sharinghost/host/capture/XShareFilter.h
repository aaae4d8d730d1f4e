#pragma once

#include "IInputDevice.h"
#include "XScreenConnection.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class XWindowQueries;

// The share seen by remote input on X: the whole desktop, or the windows whose
// _NET_WM_PID is the shared process (a window without one is another process).
class XShareFilter : public IShareFilter {
public:
    XShareFilter();
    ~XShareFilter() override;
    bool Open(const std::string& display);
    // The desktop (window 0 or the root), or the process of the shared window; a
    // window without _NET_WM_PID shares only itself.
    void SetShare(std::uint32_t window);

    bool IsPointOnShare(int x, int y) override;
    bool IsFocusOnShare() override;

private:
    XScreenConnection m_connection;
    std::unique_ptr<XWindowQueries> m_pQueries;
    std::mutex m_mutex;
    bool m_bDesktop = true;
    std::uint32_t m_nWindow = 0;
    std::uint32_t m_nProcessId = 0;
};
